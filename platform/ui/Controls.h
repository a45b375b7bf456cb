#pragma once
// The framework's shared vocabulary: the message record a control's window
// procedure takes, the component and control states and styles, alignment,
// mouse buttons and shift states, and the framework's own messages.
#include <cstdint>

#include "platform/ui/Method.h"
#include "platform/ui/TSet.h"
#include "platform/win/Win.h"

namespace kv {

// One message as it travels through WndProc; a handler sets Result.
struct TMessage {
    UINT Msg = 0;
    WPARAM WParam = 0;
    LPARAM LParam = 0;
    LRESULT Result = 0;
};

enum TComponentStateItem { csLoading, csReading, csWriting, csDestroying, csDesigning, csFreeNotification };
using TComponentState = TSet<TComponentStateItem>;

enum TOperation { opInsert, opRemove };

// What a control is going through right now.
enum TControlStateItem { csLButtonDown, csClicked, csAlignmentNeeded, csFocusing, csCreating, csPaintCopy };
using TControlState = TSet<TControlStateItem>;

// What a control is like.
enum TControlStyleItem {
    csAcceptsControls,
    csCaptureMouse,
    csDesignInteractive,
    csClickEvents,
    csFramed,
    csSetCaption,
    csOpaque,
    csDoubleClicks,
    csFixedWidth,
    csFixedHeight,
    csNoDesignVisible,
    csReplicatable,
    csNoStdEvents,
    csDisplayDragImage,
    csParentBackground
};
using TControlStyle = TSet<TControlStyleItem>;

enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient, alCustom };

enum TMouseButton { mbLeft, mbRight, mbMiddle };

enum TShiftStateItem { ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble };
using TShiftState = TSet<TShiftStateItem>;

enum TDragMode { dmManual, dmAutomatic };
enum TDragState { dsDragEnter, dsDragLeave, dsDragMove };

enum TBevelCut { bvNone, bvLowered, bvRaised, bvSpace };
enum TBorderStyle { bsNone, bsSingle };
enum TAlignment { taLeftJustify, taRightJustify, taCenter };

// The shift state of a mouse message's key flags (MK_...), with Alt read from the keyboard.
TShiftState KeysToShiftState(WPARAM keys);
// The shift state of the keyboard now.
TShiftState KeyboardShiftState();

// The framework's messages, in the CM_ range next to CM_WANTSPECIALKEY.
constexpr UINT CM_ENABLEDCHANGED = CM_BASE + 1;
constexpr UINT CM_COLORCHANGED = CM_BASE + 2;
constexpr UINT CM_FONTCHANGED = CM_BASE + 3;
constexpr UINT CM_PARENTCOLORCHANGED = CM_BASE + 4;
constexpr UINT CM_PARENTFONTCHANGED = CM_BASE + 5;
constexpr UINT CM_TEXTCHANGED = CM_BASE + 6;
constexpr UINT CM_VISIBLECHANGED = CM_BASE + 7;
constexpr UINT CM_MOUSEENTER = CM_BASE + 8;
constexpr UINT CM_MOUSELEAVE = CM_BASE + 9;
// Sent to every control of a form after the focus moved; LParam: the focused TWinControl*.
constexpr UINT CM_FOCUSCHANGED = CM_BASE + 10;
constexpr UINT CM_ENTER = CM_BASE + 11;
constexpr UINT CM_EXIT = CM_BASE + 12;
constexpr UINT CM_SHOWHINTCHANGED = CM_BASE + 13;
// A popup menu closed; sent to its window owner.
constexpr UINT CM_CANCELMODE = CM_BASE + 14;

// A control's position and size stay within this many pixels, as windows
// do: far beyond any screen, and small enough that sums along a parent chain
// or a row of aligned controls stay in 32 bits.
constexpr int MaxControlCoordinate = 1 << 24;

// The scroll codes of scroll-bar notifications.
enum TScrollCode {
    scLineUp,
    scLineDown,
    scPageUp,
    scPageDown,
    scPosition,
    scTrack,
    scTop,
    scBottom,
    scEndScroll
};

// Operations refused in the current state (a scroll bar range out of order,
// focusing a hidden control).
class EInvalidOperation : public Exception {
public:
    using Exception::Exception;
};

} // namespace kv
