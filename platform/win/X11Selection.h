#pragma once
// The display's CLIPBOARD selection for text. Setting text makes a window of
// ours the owner and answers other programs' requests for it; reading asks
// the owner to convert its text to UTF-8 and waits a bounded time for the
// answer. Only the X11 driver and this class's source see this header: it
// brings Xlib's macros with it.
#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include <X11/Xlib.h>

namespace kv {

class X11Selection {
public:
    // dispatch handles every event that arrives while a read waits, so that
    // nothing the display reports in the meantime is lost.
    X11Selection(Display* display, std::function<void(XEvent&)> dispatch);
    ~X11Selection();
    X11Selection(const X11Selection&) = delete;
    X11Selection& operator=(const X11Selection&) = delete;

    // Takes the selection with this text; false when the server gave it to
    // nobody (another client took it at the same moment).
    bool SetText(const std::string& text);
    // Our text without a round trip when we own the selection, otherwise the
    // owner's as UTF-8; nothing when there is no owner, it refuses or it does
    // not answer in time.
    std::optional<std::string> Text(std::chrono::milliseconds timeout);
    // Whether the owner (ourselves included) offers text.
    bool HasText(std::chrono::milliseconds timeout);
    // Leaves the selection with no owner, whoever had it.
    void Clear();
    bool Owned() const { return m_owned.has_value(); }

    // Takes the selection events meant for our window; false for any other.
    bool Handle(XEvent& e);

private:
    void AnswerRequest(const XSelectionRequestEvent& request);
    bool WriteTarget(::Window requestor, Atom property, Atom target);
    // Asks the owner for target into our property; the property's type and
    // bytes, nothing on refusal or timeout.
    using Deadline = std::chrono::steady_clock::time_point;
    using Value = std::pair<Atom, std::string>;
    std::optional<Value> Convert(Atom target, Deadline deadline, std::chrono::milliseconds timeout);
    // Reads and deletes our property: its type and bytes as Xlib hands them
    // over (a long for each item of format 32).
    std::optional<Value> TakeProperty();
    // The owner sends a large value in pieces; each must come within timeout.
    std::optional<Value> ReceiveIncrementally(std::chrono::milliseconds timeout);
    // Waits for the next event until the deadline, dispatching all the others;
    // nullopt on timeout.
    template <class Wanted> std::optional<XEvent> WaitFor(Wanted wanted, Deadline deadline);
    size_t LargestProperty() const;

    Display* m_display;
    std::function<void(XEvent&)> m_dispatch;
    ::Window m_window = 0;
    Atom m_clipboard = 0;
    Atom m_targets = 0;
    Atom m_utf8 = 0;
    Atom m_text = 0;
    Atom m_incr = 0;
    Atom m_property = 0;
    // The text we offer while we own the selection.
    std::optional<std::string> m_owned;
    // A read waits; a second one started meanwhile (from a handler run by
    // the first's dispatching) fails instead of taking the first's answer.
    bool m_waiting = false;
};

} // namespace kv
