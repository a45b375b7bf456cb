#include "tests/platform/activex/server/TestControl.h"

#include <atomic>
#include <cmath>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "paint/TDoLater.h"
#include "platform/com/Bstr.h"
#include "platform/com/TypeInfo.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/TCustomControl.h"
#include "platform/win/MessageApi.h"
#include "platform/win/Messages.h"
#include "platform/win/WindowApi.h"

namespace kv {

// A worker thread that runs until it is told to finish, whether or not its
// control still exists; the server counts as busy until the thread is done.
class TTestWorker {
public:
    void Finish() {
        std::lock_guard lock(m_mutex);
        m_finish = true;
        m_wake.notify_all();
    }
    void Run() {
        std::unique_lock lock(m_mutex);
        m_wake.wait(lock, [&] { return m_finish; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_finish{false};
};

namespace {

// The test control's window: its colour, its caption, and clicks.
class TTestView final : public TCustomControl {
public:
    explicit TTestView(TkvTestControl& owner) : TCustomControl(nullptr), m_owner(owner) {}

protected:
    void Paint() override {
        Canvas().Brush().SetColor(Color());
        Canvas().FillRect(ClientRect());
        Canvas().Font().SetColor(clWhite);
        Canvas().TextOut(4, 4, "kvTestControl");
    }
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override {
        TCustomControl::MouseDown(button, shift, x, y);
        if (button == mbLeft) m_owner.InnerClick(x, y);
    }

private:
    TkvTestControl& m_owner;
};

std::atomic<int> g_liveControls{0};

// A running timer: it ticks a given number of times, for its control while
// that lives, and keeps the server busy until its last tick.
struct TestTimer {
    TkvTestControl* control;
    int ticksLeft;
    std::unique_ptr<TComServerActivity> activity;
};
std::map<UINT_PTR, TestTimer> g_timers;

// The worker threads, joined when the library unloads so that no thread is
// still leaving server code then.
struct WorkerThreads {
    std::mutex mutex;
    std::vector<std::thread> threads;
    std::vector<std::shared_ptr<TTestWorker>> workers;
    ~WorkerThreads() {
        for (auto& w : workers)
            w->Finish();
        for (auto& t : threads)
            if (t.joinable()) t.join();
    }
};
WorkerThreads g_workers;

} // namespace

TkvTestControl::TkvTestControl() : TActiveXControlFor(TestServer(), CLSID_kvTestControl, IID_IkvTestControlEvents) {
    ++g_liveControls;
}

TkvTestControl::~TkvTestControl() {
    // A font object the host keeps lives on with the font's last values.
    if (m_fontObject) m_fontObject->Unbind();
    // A timer or worker the control started outlives it: the server must wait for them.
    for (auto& [id, timer] : g_timers)
        if (timer.control == this) timer.control = nullptr;
    TDoLater::Cancel(TDoLaterHandler(this, &TkvTestControl::Later));
    --g_liveControls;
}

int TkvTestControl::LiveCount() {
    return g_liveControls;
}

std::unique_ptr<TWinControl> TkvTestControl::CreateInnerControl() {
    auto view = std::make_unique<TTestView>(*this);
    view->SetBounds(0, 0, 120, 80);
    view->SetColor(m_color);
    return view;
}

void TkvTestControl::InitializeControl() {
    m_caption = "Test";
}

void TkvTestControl::Auto_put_Color(int32_t Value) {
    m_color = Value;
    if (Control()) {
        Control()->SetColor(Value);
        Control()->Invalidate();
    }
}

void TkvTestControl::InnerClick(int x, int y) {
    if (UserMode()) {
        FireEvent([&](IDispatch* sink) { return FireIkvTestControlEvents::OnClick(sink, x, y); });
        return;
    }
    // A designer places and selects the control: the click is the container's.
    HWND window = Control()->Handle();
    HWND parent = GetParent(window);
    TPoint p{x, y};
    if (!parent || !MapWindowPoints(window, parent, p)) return;
    PostMessage(parent, WM_LBUTTONDOWN, MK_LBUTTON, LParamFromPoint(p));
}

void TkvTestControl::EventSinkChanged(IDispatch*) {
    ++m_sinkChanges;
}

ITypeInfo* TkvTestControl::CoClassTypeInfo() {
    ITypeInfo* info = nullptr;
    TypeLibFor(TypeLib_kvTestServer)->GetTypeInfoOfGuid(CLSID_kvTestControl, &info);
    if (info) info->Release(); // the library keeps its type infos for the process's life
    return info;
}

const std::vector<TPublishedProperty>& TkvTestControl::PublishedProperties() const {
    auto self = [](TActiveXControl& c) -> TkvTestControl& { return static_cast<TkvTestControl&>(c); };
    static const std::vector<TPublishedProperty> properties = {
        {"Count", VT_I4, [=](TActiveXControl& c) { return Variant(self(c).m_count); },
         [=](TActiveXControl& c, const Variant& v) { self(c).Auto_put_Count(v.ToInt()); }, Variant(0)},
        {"Caption", VT_BSTR, [=](TActiveXControl& c) { return Variant(self(c).m_caption); },
         [=](TActiveXControl& c, const Variant& v) { self(c).m_caption = v.ToString(); }, Variant("Test")},
        {"Ratio", VT_R8, [=](TActiveXControl& c) { return Variant(self(c).m_ratio); },
         [=](TActiveXControl& c, const Variant& v) { self(c).m_ratio = v.ToDouble(); }, Variant(1.0)},
        {"Active", VT_BOOL, [=](TActiveXControl& c) { return Variant(self(c).m_active); },
         [=](TActiveXControl& c, const Variant& v) { self(c).m_active = v.ToBool(); }, Variant(true)},
        {"When", VT_DATE, [=](TActiveXControl& c) { return Variant::FromDate(self(c).m_when); },
         [=](TActiveXControl& c, const Variant& v) { self(c).m_when = v.ToDate(); }, Variant::FromDate(0)},
        {"Price", VT_CY, [=](TActiveXControl& c) { return Variant::FromCurrency(self(c).m_price.int64); },
         [=](TActiveXControl& c, const Variant& v) { self(c).m_price = v.ChangeType(VT_CY).Raw().cyVal; },
         Variant::FromCurrency(0)},
        {"Tone", VT_I4, [=](TActiveXControl& c) { return Variant(static_cast<int32_t>(self(c).m_tone)); },
         [=](TActiveXControl& c, const Variant& v) { self(c).Auto_put_Tone(static_cast<TxTestTone>(v.ToInt())); },
         Variant(0)},
        {"Small", VT_I2, [=](TActiveXControl& c) { return Variant(static_cast<int32_t>(self(c).m_small)); },
         [=](TActiveXControl& c, const Variant& v) { self(c).m_small = v.ChangeType(VT_I2).Raw().iVal; },
         Variant(0)},
        {"Color", VT_I4, [=](TActiveXControl& c) { return Variant(self(c).m_color); },
         [=](TActiveXControl& c, const Variant& v) { self(c).Auto_put_Color(v.ToInt()); }, Variant(0xFF)},
        {"AsyncRelease", VT_BOOL, [=](TActiveXControl& c) { return Variant(c.AsyncRelease()); },
         [=](TActiveXControl& c, const Variant& v) { c.SetAsyncRelease(v.ToBool()); }, Variant(false), false},
    };
    return properties;
}

void TkvTestControl::Auto_put_Count(int32_t Value) {
    if (Value < 0) throw EInvalidArgument("Count must not be negative");
    m_count = Value;
    SetDirty();
}

BSTR TkvTestControl::Auto_get_Caption() {
    return BstrFromUtf8(m_caption);
}

void TkvTestControl::Auto_put_Caption(BSTR Value) {
    m_caption = Utf8FromBstr(Value);
    SetDirty();
}

VARIANT TkvTestControl::Auto_get_Tag() {
    VARIANT out;
    VariantInit(&out);
    OleCheck(VariantCopy(&out, &m_tag.Raw()));
    return out;
}

void TkvTestControl::Auto_put_Tag(VARIANT Value) {
    m_tag = Variant(Value);
}

void TkvTestControl::Auto_put_Tone(TxTestTone Value) {
    if (static_cast<int32_t>(Value) < 0 || static_cast<int32_t>(Value) > 2) throw EInvalidArgument("Unknown tone");
    m_tone = Value;
}

IDispatch* TkvTestControl::Auto_get_Font() {
    if (!m_fontObject) {
        m_fontObject = ComPtr<TFontObject>(new TFontObject);
        m_fontObject->Bind(m_font, [this] { SetDirty(); });
    }
    IDispatch* font = m_fontObject.Get();
    font->AddRef();
    return font;
}

void TkvTestControl::Auto_put_Font(IDispatch* Value) {
    // The control keeps the values, not the host's object.
    AssignFontFrom(m_font, Value);
    SetDirty();
}

BSTR TkvTestControl::Auto_get_FontText() {
    return BstrFromUtf8(m_font.Name() + " " + std::to_string(m_font.Size()) +
                        ((m_font.Style() & fsBold) ? " bold" : ""));
}

void TkvTestControl::Auto_FireChange(int32_t value) {
    FireEvent([&](IDispatch* sink) { return FireIkvTestControlEvents::OnChange(sink, value); });
}

VARIANT_BOOL TkvTestControl::Auto_Ask(BSTR question, BSTR* note) {
    VARIANT_BOOL answer = VARIANT_TRUE;
    FireEvent([&](IDispatch* sink) { return FireIkvTestControlEvents::OnAsk(sink, question, &answer, note); });
    return answer;
}

IkvTestItem* TkvTestControl::Auto_NewItem(int32_t value) {
    auto* item = new TkvTestItem(value);
    item->ObjAddRef();
    return item;
}

int32_t TkvTestControl::Auto_ItemValue(IkvTestItem* item) {
    return TkvTestItem::From(item, false)->Auto_get_Value();
}

int32_t TkvTestControl::Auto_ItemOrNil(IkvTestItem* item) {
    TkvTestItem* found = TkvTestItem::From(item, true);
    return found ? found->Auto_get_Value() : -1;
}

void TkvTestControl::Auto_FireItem(int32_t value) {
    ComPtr<IkvTestItem> item = ComPtr<IkvTestItem>::Attach(Auto_NewItem(value));
    FireEvent([&](IDispatch* sink) { return FireIkvTestControlEvents::OnItem(sink, item.Get()); });
}

void TkvTestControl::Auto_PostLater() {
    TDoLater::Post(TDoLaterHandler(this, &TkvTestControl::Later));
}

void TkvTestControl::Later(TObject*) {
    ++m_laterCount;
}

void TkvTestControl::TimerTick(HWND, UINT, UINT_PTR id, DWORD) {
    auto it = g_timers.find(id);
    if (it == g_timers.end()) return;
    if (it->second.control) ++it->second.control->m_timerTicks;
    if (--it->second.ticksLeft <= 0) {
        KillTimer(0, id);
        g_timers.erase(it);
    }
}

void TkvTestControl::Auto_StartTimer(int32_t interval, int32_t ticks) {
    Auto_StopTimer();
    m_timer = SetTimer(0, 0, static_cast<UINT>(std::max(interval, 1)), &TkvTestControl::TimerTick);
    if (!m_timer) throw Exception("No timer");
    g_timers[m_timer] = TestTimer{this, std::max(ticks, 1), std::make_unique<TComServerActivity>(TestServer())};
}

void TkvTestControl::Auto_StopTimer() {
    if (!m_timer) return;
    if (g_timers.erase(m_timer)) KillTimer(0, m_timer);
    m_timer = 0;
}

void TkvTestControl::Auto_StartWorker() {
    auto worker = std::make_shared<TTestWorker>();
    auto activity = std::make_shared<TComServerActivity>(TestServer());
    std::lock_guard lock(g_workers.mutex);
    g_workers.threads.emplace_back([worker, activity]() mutable {
        worker->Run();
        activity.reset();
    });
    g_workers.workers.push_back(worker);
}

void TkvTestControl::FinishAllWorkers() {
    std::lock_guard lock(g_workers.mutex);
    for (auto& w : g_workers.workers)
        w->Finish();
    g_workers.workers.clear();
}

void TkvTestControl::Auto_FinishWorkers() {
    FinishAllWorkers();
}

void TkvTestControl::Auto_FireMany(int32_t count) {
    for (int32_t i = 0; i < count; ++i)
        FireEvent([&](IDispatch* sink) { return FireIkvTestControlEvents::OnThree(sink, i, nullptr, 0.5); });
}

void TkvTestControl::Auto_Split(double value, int32_t* whole, VARIANT* rest) {
    if (!whole || !rest) throw EInvalidArgument("Split needs its results");
    double integral = 0;
    double fraction = std::modf(value, &integral);
    *whole = static_cast<int32_t>(integral);
    // An [out] VARIANT arrives empty: it is written, never cleared.
    rest->vt = VT_BSTR;
    rest->bstrVal = BstrFromUtf8(std::to_string(fraction));
}

} // namespace kv
