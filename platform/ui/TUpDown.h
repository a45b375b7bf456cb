#pragma once
// TUpDown: two arrow buttons that step Position by Increment between Min and
// Max. Horizontal, the right arrow steps up; vertical, the top one does. An
// arrow held down repeats. Every step asks OnChangingEx first, which may
// refuse it; then Position changes and OnClick reports the arrow.
#include "platform/ui/TCustomControl.h"

namespace kv {

enum TUDOrientation { udHorizontal, udVertical };
enum TUpDownDirection { updNone, updUp, updDown };
enum TUDBtnType { btNext, btPrev };

using TUDChangingEventEx =
    TMethod<void(TObject* Sender, bool& AllowChange, int NewValue, TUpDownDirection Direction)>;
using TUDClickEvent = TMethod<void(TObject* Sender, TUDBtnType Button)>;

class TUpDown : public TCustomControl {
public:
    explicit TUpDown(TComponent* AOwner);
    ~TUpDown() override;

    int Min() const { return m_min; }
    void SetMin(int value);
    int Max() const { return m_max; }
    void SetMax(int value);
    // Held within Min .. Max; no event.
    int Position() const { return m_position; }
    void SetPosition(int value);
    // A negative increment makes the up arrow step towards Min.
    int Increment() const { return m_increment; }
    void SetIncrement(int value) { m_increment = value; }
    TUDOrientation Orientation() const { return m_orientation; }
    void SetOrientation(TUDOrientation value);

    // The arrows in client coordinates: up is right (horizontal) or top (vertical).
    TRect UpRect() const;
    TRect DownRect() const;

    // One step as a press of that arrow makes it.
    void Step(TUpDownDirection direction);

    TUDChangingEventEx OnChangingEx;
    TUDClickEvent OnClick;

    static constexpr UINT kFirstRepeatDelay = 400;
    static constexpr UINT kRepeatDelay = 100;

protected:
    void Paint() override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void WndProc(TMessage& message) override;

private:
    void StopRepeat();

    int m_min = 0;
    int m_max = 100;
    int m_position = 0;
    int m_increment = 1;
    TUDOrientation m_orientation = udVertical;
    TUpDownDirection m_pressed = updNone;
    bool m_timerRunning = false;
};

} // namespace kv
