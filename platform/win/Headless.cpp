/*
 * Drives the GUI thread as a user would. Each injection builds an InputEvent, stamps it with the
 * current clock's tick and queues it on the calling thread's MessageQueue, where it waits until
 * Pump takes it off, translates and dispatches it. Keys the driver holds are kept in a per-thread
 * table, separate from the InputRouter's key states, and that table decides which character a
 * key-down carries. AdvanceTime steps a VirtualClock from timer to timer and pumps after each
 * step. The capture and pixel readers look into the top-level window's surface at the window's
 * client rectangle.
 */
#include "platform/win/Headless.h"

#include <array>

#include "platform/rtl/Clock.h"
#include "platform/win/InputApi.h"
#include "platform/win/InputRouter.h"
#include "platform/win/MessageApi.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/WindowApi.h"
#include "platform/win/WindowInternals.h"
#include "platform/win/WindowSurface.h"

namespace kv {

namespace {

// Per-thread record, indexed by virtual-key code, of keys the driver has pressed and not yet
// released; only KeyDown, KeyUp, TypeText and ResetInput use it.
std::array<bool, 256>& InjectedKeys() {
    thread_local std::array<bool, 256> keys{};
    return keys;
}

// Decodes UTF-8; a broken sequence gives U+FFFD for its first byte.
std::u32string Decode(const std::string& s) {
    std::u32string out;
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        // n is the count of continuation bytes the lead byte announces: 0 for ASCII, 1 for
        // 110xxxxx, 2 for 1110xxxx and 3 for 11110xxx; any other lead, a stray continuation byte
        // included, gives -1. E.g. C3 A9 gives n 1, cp 0x03, then (0x03 << 6) | 0x29 = 0xE9.
        int n = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        char32_t cp = n == 0 ? c : n == 1 ? (c & 0x1F) : n == 2 ? (c & 0x0F) : (c & 0x07);
        bool ok = n >= 0;
        for (int k = 1; ok && k <= n; ++k) {
            // A sequence cut off by the end of the string fails.
            if (i + static_cast<size_t>(k) >= s.size()) {
                ok = false;
                break;
            }
            unsigned char d = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
            if ((d >> 6) != 2) ok = false;
            cp = (cp << 6) | (d & 0x3F);
        }
        // Only the lead byte is skipped, so the next byte is tried as a new lead; e.g. C3 41
        // yields U+FFFD, then 'A'.
        if (!ok) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        out.push_back(cp);
        i += static_cast<size_t>(n) + 1;
    }
    return out;
}

} // namespace

// The time is taken at injection, not at dispatch, so with a VirtualClock, events queued before
// AdvanceTime carry the earlier tick.
void Headless::Push(InputEvent event) {
    event.time = CurrentClock().TickMs();
    MessageQueue::Current()->PushInput(event);
}

void Headless::MouseMove(TPoint screen) {
    InputEvent e;
    e.kind = InputEvent::Kind::MouseMove;
    e.pt = screen;
    Push(e);
}

void Headless::MouseOut() {
    InputEvent e;
    e.kind = InputEvent::Kind::PointerLeft;
    Push(e);
}

void Headless::MouseDown(TPoint screen, MouseButton button) {
    InputEvent e;
    e.kind = InputEvent::Kind::ButtonDown;
    e.pt = screen;
    e.button = button;
    Push(e);
}

void Headless::MouseUp(TPoint screen, MouseButton button) {
    InputEvent e;
    e.kind = InputEvent::Kind::ButtonUp;
    e.pt = screen;
    e.button = button;
    Push(e);
}

void Headless::Click(TPoint screen, MouseButton button) {
    MouseDown(screen, button);
    MouseUp(screen, button);
}

// The two clicks become a double-click only if the router finds them within the double-click time
// and the target's class asks for double-clicks.
void Headless::DoubleClick(TPoint screen, MouseButton button) {
    Click(screen, button);
    Click(screen, button);
}

void Headless::Wheel(TPoint screen, int32_t delta) {
    InputEvent e;
    e.kind = InputEvent::Kind::Wheel;
    e.pt = screen;
    e.delta = delta;
    Push(e);
}

TPoint Headless::ScreenPoint(HWND hwnd, TPoint client) {
    if (!ClientToScreen(hwnd, client)) throw EInvalidHandle("Invalid window handle");
    return client;
}

void Headless::KeyDown(UINT vk) {
    // The code is kept to the 256 entries of the key tables; the left and right Shift and Ctrl
    // keys also set the generic key that CharForKey is asked about.
    vk &= 0xFF;
    auto& keys = InjectedKeys();
    keys[vk] = true;
    if (vk == VK_LSHIFT || vk == VK_RSHIFT) keys[VK_SHIFT] = true;
    if (vk == VK_LCONTROL || vk == VK_RCONTROL) keys[VK_CONTROL] = true;
    InputEvent e;
    e.kind = InputEvent::Kind::KeyDown;
    e.vk = vk;
    // The character is fixed now from the driver's own Shift and Ctrl; e.g. 'A' gives 'A' with
    // Shift, 'a' without it and the control code 1 with Ctrl.
    e.ch = InputRouter::CharForKey(vk, keys[VK_SHIFT], keys[VK_CONTROL]);
    // The router's pointer position as of the last routed mouse event; moves still queued are not
    // in it yet.
    e.pt = GetCursorPos();
    Push(e);
}

void Headless::KeyUp(UINT vk) {
    vk &= 0xFF;
    auto& keys = InjectedKeys();
    // A key-up carries no character.
    keys[vk] = false;
    if (vk == VK_LSHIFT || vk == VK_RSHIFT) keys[VK_SHIFT] = false;
    if (vk == VK_LCONTROL || vk == VK_RCONTROL) keys[VK_CONTROL] = false;
    InputEvent e;
    e.kind = InputEvent::Kind::KeyUp;
    e.vk = vk;
    e.pt = GetCursorPos();
    Push(e);
}

void Headless::Press(UINT vk) {
    KeyDown(vk);
    KeyUp(vk);
}

void Headless::TypeText(const std::string& text) {
    for (char32_t c : Decode(text)) {
        // A lowercase letter is pressed as its capital's key code without Shift, so CharForKey
        // gives it back lowercase.
        if (c >= 'a' && c <= 'z') {
            Press(c - 'a' + 'A');
        } else if (c >= 'A' && c <= 'Z') {
            // A capital is wrapped in a Shift press unless the driver already holds Shift, which
            // is then left as it was.
            bool shifted = InjectedKeys()[VK_SHIFT];
            if (!shifted) KeyDown(VK_SHIFT);
            Press(c);
            if (!shifted) KeyUp(VK_SHIFT);
        } else if ((c >= '0' && c <= '9') || c == ' ') {
            // The key codes of the digits and of space equal their characters.
            Press(c);
        } else if (c == '\n' || c == '\r') {
            Press(VK_RETURN);
        } else if (c == '\t') {
            Press(VK_TAB);
        } else {
            // Anything else, e.g. '!' or 'é', goes as a VK_PACKET key-down carrying the character
            // itself, then a key-up carrying none; Shift is not touched.
            InputEvent e;
            e.kind = InputEvent::Kind::KeyDown;
            e.vk = VK_PACKET;
            e.ch = c;
            e.pt = GetCursorPos();
            Push(e);
            e.kind = InputEvent::Kind::KeyUp;
            e.ch = 0;
            Push(e);
        }
    }
}

size_t Headless::Pump(size_t limit) {
    size_t count = 0;
    MSG msg;
    while (PeekMessage(msg, 0, 0, 0, PM_REMOVE)) {
        // WM_QUIT is dropped without being run or counted, so a quit posted by the code under test
        // does not end the pump.
        if (msg.message == WM_QUIT) continue;
        TranslateMessage(msg);
        DispatchMessage(msg);
        // limit bounds the messages run in this call, so a handler that keeps posting work trips
        // it instead of hanging the test; with limit 1, the first dispatched message already
        // throws.
        if (++count >= limit) throw Exception("The message queue did not become idle");
    }
    return count;
}

void Headless::AdvanceTime(uint64_t ms) {
    auto* clock = dynamic_cast<VirtualClock*>(&CurrentClock());
    if (!clock) throw Exception("AdvanceTime needs a VirtualClock");
    auto& queue = MessageQueue::Current();
    // The target is fixed from the tick at the call, before anything is pumped.
    uint64_t target = clock->TickMs() + ms;
    Pump();
    // Example: tick 1000, ms 250, timers due at 1100 and 1200. The clock goes to 1100 and pumps,
    // then to 1200 and pumps, then the loop ends and it goes to 1250 and pumps. A timer already
    // due is pumped without moving the clock.
    for (;;) {
        auto due = queue->NextTimerDue();
        if (!due || *due > target) break;
        uint64_t now = clock->TickMs();
        if (*due > now) clock->Advance(*due - now);
        Pump();
    }
    uint64_t now = clock->TickMs();
    if (target > now) clock->Advance(target - now);
    Pump();
}

bool Headless::CaptureToPNG(HWND hwnd, const std::string& path) {
    auto w = detail::FindOwnWindow(hwnd);
    if (!w) return false;
    Window* root = w->Root();
    if (!root->surface) return false;
    // The window's client rectangle is moved into the root surface's coordinates, so only that
    // window's client area is saved.
    TPoint o = w->SurfaceOrigin();
    return root->surface->SavePNG(path, w->ClientRect().Offset(o.X, o.Y));
}

uint32_t Headless::PixelAt(HWND hwnd, TPoint client) {
    auto w = detail::FindOwnWindow(hwnd);
    // 0 is also the answer for an unknown handle, a point outside the client area or a root
    // without a surface, so it cannot be told from a black pixel.
    if (!w || !w->ClientRect().Contains(client)) return 0;
    Window* root = w->Root();
    if (!root->surface) return 0;
    TPoint o = w->SurfaceOrigin();
    return root->surface->PixelAt(client + o);
}

// Both the driver's table and the router's key states are cleared, but SetKeyDown with false only
// drops the down bit, so toggle bits stay; releasing the capture then sends WM_CAPTURECHANGED to
// the window that held it.
void Headless::ResetInput() {
    auto& keys = InjectedKeys();
    auto& router = InputRouter::Instance();
    for (UINT vk = 0; vk < 256; ++vk) {
        keys[vk] = false;
        router.SetKeyDown(vk, false);
    }
    router.ReleaseCapture();
    router.ResetButtons();
    router.ResetHover();
}

} // namespace kv
