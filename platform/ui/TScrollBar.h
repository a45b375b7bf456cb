#pragma once
// TScrollBar: a horizontal or vertical scroll bar drawn by us. Arrows scroll
// by SmallChange, the page areas by LargeChange (both repeat while held), the
// thumb is dragged. Every move goes through OnScroll, which may change the
// new position, then Position, and OnChange when it changed.
#include "platform/ui/TCustomControl.h"

namespace kv {

enum TScrollBarKind { sbHorizontal, sbVertical };

using TScrollEvent = TMethod<void(TObject* Sender, TScrollCode ScrollCode, int& ScrollPos)>;

class TScrollBar : public TCustomControl {
public:
    explicit TScrollBar(TComponent* AOwner);
    ~TScrollBar() override;

    TScrollBarKind Kind() const { return m_kind; }
    void SetKind(TScrollBarKind kind);
    int Min() const { return m_min; }
    void SetMin(int value) { SetParams(m_position, value, m_max); }
    int Max() const { return m_max; }
    void SetMax(int value) { SetParams(m_position, m_min, value); }
    int Position() const { return m_position; }
    void SetPosition(int value) { SetParams(value, m_min, m_max); }
    // The visible part of the range; the thumb is this long relative to the track.
    int PageSize() const { return m_pageSize; }
    // Throws EInvalidOperation, changing nothing, for a page larger than Max - Min + 1 or below 0.
    void SetPageSize(int value);
    int SmallChange() const { return m_smallChange; }
    void SetSmallChange(int value) { m_smallChange = value; }
    int LargeChange() const { return m_largeChange; }
    void SetLargeChange(int value) { m_largeChange = value; }
    // Throws EInvalidOperation, changing nothing, for Max < Min or a range shorter
    // than PageSize; Position is clamped into [Min, Max].
    void SetParams(int position, int min, int max);

    // The parts, in client coordinates, for hit tests and tests.
    TRect UpArrowRect() const;
    TRect DownArrowRect() const;
    TRect ThumbRect() const;

    TScrollEvent OnScroll;
    TNotifyEvent OnChange;

protected:
    virtual void Scroll(TScrollCode code, int& position);
    virtual void Change();
    void Paint() override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void KeyDown(uint16_t& key, TShiftState shift) override;
    void WndProc(TMessage& message) override;

private:
    enum class Part { None, UpArrow, DownArrow, PageUp, PageDown, Thumb };

    void DoScroll(TScrollCode code, int position);
    // Along the bar: the coordinate of a point, the bar's length and thickness.
    int Along(int x, int y) const { return m_kind == sbHorizontal ? x : y; }
    int Length() const { return m_kind == sbHorizontal ? ClientWidth() : ClientHeight(); }
    int Thickness() const { return m_kind == sbHorizontal ? ClientHeight() : ClientWidth(); }
    int ArrowSize() const;
    // The thumb's start and length along the bar; length 0 when there is no room for one.
    void ThumbSpan(int& start, int& length) const;
    int LastThumbPosition() const;
    TRect Span(int from, int to) const;
    Part PartAt(int along) const;
    void RepeatStep();
    void StopRepeat();

    TScrollBarKind m_kind = sbHorizontal;
    int m_min = 0;
    int m_max = 100;
    int m_position = 0;
    int m_pageSize = 0;
    int m_smallChange = 1;
    int m_largeChange = 1;

    Part m_pressed = Part::None;
    int m_pressAlong = 0;    // where the page press happened
    int m_grabOffset = 0;    // mouse minus thumb start while dragging the thumb
    int m_trackPosition = 0; // position shown while dragging
    bool m_timerRunning = false;
};

} // namespace kv
