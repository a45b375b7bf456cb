#pragma once
// The test control: a property of each automation type, events with
// by-reference and object arguments, and members that leave work behind (a
// deferred call, a timer, a worker) for the server's unloading to wait for.
#include <memory>
#include <string>

#include "platform/activex/TActiveXControl.h"
#include "platform/com/FontObject.h"
#include "platform/com/Variant.h"
#include "platform/win/WinTypes.h"
#include "tests/platform/activex/server/TestServer.h"

namespace kv {

class TkvTestControl final
    : public TActiveXControlFor<TkvTestControl, IkvTestControl> {
public:
    TkvTestControl();
    ~TkvTestControl() override;

    int32_t Auto_get_Count() { return m_count; }
    void Auto_put_Count(int32_t Value);
    BSTR Auto_get_Caption();
    void Auto_put_Caption(BSTR Value);
    double Auto_get_Ratio() { return m_ratio; }
    void Auto_put_Ratio(double Value) { m_ratio = Value; }
    VARIANT_BOOL Auto_get_Active() { return m_active ? VARIANT_TRUE : VARIANT_FALSE; }
    void Auto_put_Active(VARIANT_BOOL Value) { m_active = Value != 0; }
    DATE Auto_get_When() { return m_when; }
    void Auto_put_When(DATE Value) { m_when = Value; }
    CY Auto_get_Price() { return m_price; }
    void Auto_put_Price(CY Value) { m_price = Value; }
    VARIANT Auto_get_Tag();
    void Auto_put_Tag(VARIANT Value);
    TxTestTone Auto_get_Tone() { return m_tone; }
    void Auto_put_Tone(TxTestTone Value);
    SHORT Auto_get_Small() { return m_small; }
    void Auto_put_Small(SHORT Value) { m_small = Value; }
    IDispatch* Auto_get_Font();
    void Auto_put_Font(IDispatch* Value);
    VARIANT_BOOL Auto_get_AsyncRelease() { return AsyncRelease() ? VARIANT_TRUE : VARIANT_FALSE; }
    void Auto_put_AsyncRelease(VARIANT_BOOL Value) { SetAsyncRelease(Value != 0); }
    int32_t Auto_get_Color() { return m_color; }
    void Auto_put_Color(int32_t Value);

    void Auto_FireChange(int32_t value);
    VARIANT_BOOL Auto_Ask(BSTR question, BSTR* note);
    IkvTestItem* Auto_NewItem(int32_t value);
    int32_t Auto_ItemValue(IkvTestItem* item);
    int32_t Auto_ItemOrNil(IkvTestItem* item);
    void Auto_FireItem(int32_t value);
    void Auto_PostLater();
    int32_t Auto_get_LaterCount() { return m_laterCount; }
    void Auto_StartTimer(int32_t interval, int32_t ticks);
    void Auto_StopTimer();
    void Auto_StartWorker();
    void Auto_FinishWorkers();
    void Auto_FireMany(int32_t count);
    void Auto_Split(double value, int32_t* whole, VARIANT* rest);
    int32_t Auto_get_TimerTicks() { return m_timerTicks; }
    BSTR Auto_get_FontText();

    std::string ErrorSource() const override { return "kvTestServer.kvTestControl"; }
    ITypeInfo* CoClassTypeInfo() override;

    // A click on the inner control: an event for the user; in a designer the
    // container's window gets it.
    void InnerClick(int x, int y);

    // Controls alive in this server now.
    static int LiveCount();
    // Lets every worker thread of the server end.
    static void FinishAllWorkers();

protected:
    std::unique_ptr<TWinControl> CreateInnerControl() override;
    void InitializeControl() override;
    void EventSinkChanged(IDispatch* sink) override;
    const std::vector<TPublishedProperty>& PublishedProperties() const override;

private:
    void Later(TObject* Param);
    static void TimerTick(HWND, UINT, UINT_PTR id, DWORD);

    int32_t m_count{0};
    std::string m_caption;
    double m_ratio{1.0};
    bool m_active{true};
    DATE m_when{0};
    CY m_price{0};
    Variant m_tag;
    TxTestTone m_tone{TxTestTone::ttNone};
    SHORT m_small{0};
    int32_t m_color{0xFF};
    TFont m_font;
    ComPtr<TFontObject> m_fontObject;
    int32_t m_laterCount{0};
    int32_t m_timerTicks{0};
    UINT_PTR m_timer{0};
    int m_sinkChanges{0};
};

} // namespace kv
