/*
 * Serves and reads the display's CLIPBOARD selection as text through Xlib. The constructor creates
 * a hidden input-only window and interns the atoms. SetText keeps the text in m_owned, and
 * AnswerRequest and WriteTarget hand it to requestors as UTF-8, Latin-1 or a list of targets. A
 * read goes from Text or HasText to Convert, which waits in WaitFor and then reads the reply with
 * TakeProperty, or with ReceiveIncrementally when the owner answers INCR. While waiting, other
 * events go to the dispatch callback. The caller must pass our window's events to Handle so that
 * requests and clears are answered.
 */
#include "platform/win/X11Selection.h"

#include <poll.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/rtl/Utf8.h"

#include <X11/Xatom.h>

namespace kv {

namespace {

// A value from another program larger than this is refused rather than
// letting a misbehaving owner grow our memory without bound.
constexpr size_t kLargestValue = 64u << 20;

// ISO Latin-1 is what STRING means; characters beyond it become '?'.
std::string Latin1FromUtf8(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    // i only moves forward in the loop, and on a bad byte the loop steps one byte itself. For
    // example, "é" (U+00E9) becomes the single byte 0xE9, while "€" (U+20AC) becomes '?'.
    for (size_t i = 0; i < text.size();) {
        char32_t cp = 0;
        if (!utf8::Next(text, i, cp)) {
            cp = U'?'; // a byte that starts no character
            ++i;
        }
        out.push_back(cp < 0x100 ? static_cast<char>(cp) : '?');
    }
    return out;
}

// Every Latin-1 byte is its own code point. The cast to unsigned char keeps bytes above 0x7F from
// turning negative, so 0xE9 comes back as the two-byte UTF-8 "é".
std::string Utf8FromLatin1(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char ch : text)
        utf8::Append(out, static_cast<unsigned char>(ch));
    return out;
}

} // namespace

X11Selection::X11Selection(Display* display, std::function<void(XEvent&)> dispatch)
    : m_display(display), m_dispatch(std::move(dispatch)) {
    XSetWindowAttributes attrs{};
    // PropertyChangeMask is what delivers the PropertyNotify events that ReceiveIncrementally
    // waits on for each INCR piece.
    attrs.event_mask = PropertyChangeMask;
    m_window = XCreateWindow(display, DefaultRootWindow(display), -10, -10, 1, 1, 0, CopyFromParent,
                             InputOnly, CopyFromParent, CWEventMask, &attrs);
    m_clipboard = XInternAtom(display, "CLIPBOARD", 0);
    m_targets = XInternAtom(display, "TARGETS", 0);
    m_utf8 = XInternAtom(display, "UTF8_STRING", 0);
    m_text = XInternAtom(display, "TEXT", 0);
    m_incr = XInternAtom(display, "INCR", 0);
    // The property on our own window where owners are asked to put their conversions.
    m_property = XInternAtom(display, "KV_SELECTION", 0);
}

X11Selection::~X11Selection() {
    XDestroyWindow(m_display, m_window);
}

bool X11Selection::SetText(const std::string& text) {
    XSetSelectionOwner(m_display, m_clipboard, m_window, CurrentTime);
    if (XGetSelectionOwner(m_display, m_clipboard) != m_window) {
        m_owned.reset();
        return false;
    }
    m_owned = text;
    return true;
}

std::optional<std::string> X11Selection::Text(std::chrono::milliseconds timeout) {
    if (m_owned) return m_owned;
    if (XGetSelectionOwner(m_display, m_clipboard) == None) return std::nullopt;
    // Both Convert calls share this one deadline, so the STRING fallback uses only the time the
    // UTF-8 attempt left.
    Deadline deadline = std::chrono::steady_clock::now() + timeout;
    // Owners that predate UTF-8 refuse it but still offer Latin-1.
    auto value = Convert(m_utf8, deadline, timeout);
    if (!value) value = Convert(XA_STRING, deadline, timeout);
    if (!value) return std::nullopt;
    // A STRING answer is Latin-1 and is widened to UTF-8. A UTF8_STRING answer is returned as it
    // came.
    if (value->first == XA_STRING) return Utf8FromLatin1(value->second);
    return std::move(value->second);
}

bool X11Selection::HasText(std::chrono::milliseconds timeout) {
    if (m_owned) return true;
    if (XGetSelectionOwner(m_display, m_clipboard) == None) return false;
    auto value = Convert(m_targets, std::chrono::steady_clock::now() + timeout, timeout);
    if (!value) return false;
    // Xlib delivers format-32 items as longs, which is Atom's size, so the byte count divided by
    // sizeof(Atom) gives the number of targets. Any trailing partial bytes are dropped.
    std::vector<Atom> targets(value->second.size() / sizeof(Atom));
    std::memcpy(targets.data(), value->second.data(), targets.size() * sizeof(Atom));
    return std::any_of(targets.begin(), targets.end(),
                       [&](Atom a) { return a == m_utf8 || a == XA_STRING || a == m_text; });
}

void X11Selection::Clear() {
    XSetSelectionOwner(m_display, m_clipboard, None, CurrentTime);
    // Other programs asking right after must already find no owner.
    XSync(m_display, False);
    m_owned.reset();
}

bool X11Selection::Handle(XEvent& e) {
    // Every event on our window counts as taken, even the kinds not handled below.
    if (e.xany.window != m_window) return false;
    switch (e.type) {
    case SelectionRequest:
        AnswerRequest(e.xselectionrequest);
        break;
    case SelectionClear:
        // A clear read late may describe an ownership we have since taken
        // again; only the server knows who owns the selection now.
        if (e.xselectionclear.selection == m_clipboard &&
            XGetSelectionOwner(m_display, m_clipboard) != m_window)
            m_owned.reset();
        break;
    case SelectionNotify:
        // The answer to a read that gave up waiting.
        if (e.xselection.property != None) XDeleteProperty(m_display, m_window, e.xselection.property);
        break;
    default:
        break;
    }
    return true;
}

// A reply is sent for every request. A property of None tells the requestor the conversion was
// refused.
void X11Selection::AnswerRequest(const XSelectionRequestEvent& request) {
    XEvent reply{};
    reply.xselection.type = SelectionNotify;
    reply.xselection.display = m_display;
    reply.xselection.requestor = request.requestor;
    reply.xselection.selection = request.selection;
    reply.xselection.target = request.target;
    reply.xselection.time = request.time;
    reply.xselection.property = None;
    // Clients from before the property was required name none; the target
    // then serves as the property.
    Atom property = request.property == None ? request.target : request.property;
    // Only CLIPBOARD is served, and only while we hold text.
    if (request.selection == m_clipboard && m_owned &&
        WriteTarget(request.requestor, property, request.target))
        reply.xselection.property = property;
    // The flush sends the reply now rather than whenever the next output happens.
    XSendEvent(m_display, request.requestor, 0, NoEventMask, &reply);
    XFlush(m_display);
}

bool X11Selection::WriteTarget(::Window requestor, Atom property, Atom target) {
    if (target == m_targets) {
        // The four targets are written as format-32 data. Xlib reads format-32 data as an array of
        // longs, which matches Atom.
        Atom targets[] = {m_targets, m_utf8, XA_STRING, m_text};
        XChangeProperty(m_display, requestor, property, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(targets), 4);
        return true;
    }
    std::string bytes;
    Atom type = target;
    // A request for TEXT is answered with the UTF-8 bytes and typed UTF8_STRING.
    if (target == m_utf8 || target == m_text) {
        bytes = *m_owned;
        type = m_utf8;
    } else if (target == XA_STRING) {
        bytes = Latin1FromUtf8(*m_owned);
    } else {
        return false;
    }
    // Sent whole or not at all: a requestor must never take a cut value
    // for the text.
    if (bytes.size() > LargestProperty()) return false;
    XChangeProperty(m_display, requestor, property, type, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    return true;
}

size_t X11Selection::LargestProperty() const {
    // The units are 4 bytes each, and zero means the server offers no extended size. For example,
    // 65535 units allow (65535 - 8) * 4 = 262108 bytes.
    long units = XExtendedMaxRequestSize(m_display);
    if (units == 0) units = XMaxRequestSize(m_display);
    // The request's own header takes a few of the units.
    return static_cast<size_t>(std::max(0L, units - 8)) * 4;
}

template <class Wanted> std::optional<XEvent> X11Selection::WaitFor(Wanted wanted, Deadline deadline) {
    for (;;) {
        // Xlib may already hold events read off the socket, which poll cannot see, so the queue is
        // drained first.
        while (XPending(m_display) > 0) {
            XEvent e;
            XNextEvent(m_display, &e);
            if (wanted(e)) return e;
            m_dispatch(e);
        }
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                          std::chrono::steady_clock::now());
        if (left.count() <= 0) return std::nullopt;
        pollfd fd{ConnectionNumber(m_display), POLLIN, 0};
        // The wait is one millisecond past the time left, so rounding down never wakes early into
        // a busy loop, and at most one second. After waking, XPending reads whatever arrived. For
        // example, 250 ms left means a poll of 251 ms.
        poll(&fd, 1, static_cast<int>(std::min<long long>(left.count() + 1, 1000)));
    }
}

std::optional<X11Selection::Value> X11Selection::Convert(Atom target, Deadline deadline,
                                                         std::chrono::milliseconds timeout) {
    // Done clears m_waiting on every return path below, including the early ones.
    if (m_waiting || std::chrono::steady_clock::now() >= deadline) return std::nullopt;
    m_waiting = true;
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{m_waiting};
    // Clearing first makes sure a leftover value from an earlier answer is never read as this one.
    XDeleteProperty(m_display, m_window, m_property);
    XConvertSelection(m_display, m_clipboard, target, m_property, m_window, CurrentTime);
    auto notify = WaitFor(
        [&](const XEvent& e) {
            return e.type == SelectionNotify && e.xselection.requestor == m_window &&
                   e.xselection.selection == m_clipboard && e.xselection.target == target;
        },
        deadline);
    if (!notify || notify->xselection.property == None) return std::nullopt;
    auto value = TakeProperty();
    // With INCR the property carried only a size. TakeProperty has deleted it, which tells the
    // owner to start sending the pieces.
    if (value && value->first == m_incr) return ReceiveIncrementally(timeout);
    return value;
}

std::optional<X11Selection::Value> X11Selection::TakeProperty() {
    Value value;
    long offset = 0;
    for (;;) {
        Atom type = None;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        // Each call reads up to 1 << 20 32-bit units, and offset is counted in those same units.
        if (XGetWindowProperty(m_display, m_window, m_property, offset, 1L << 20, 0, AnyPropertyType, &type,
                               &format, &items, &after, &data) != Success)
            return std::nullopt;
        if (type == None) return std::nullopt;
        // Format-32 items arrive as longs, which are 8 bytes each on 64-bit systems.
        size_t unit = format == 32 ? sizeof(long) : format == 16 ? sizeof(short) : 1;
        if (value.second.size() + items * unit > kLargestValue) {
            XFree(data);
            XDeleteProperty(m_display, m_window, m_property);
            return std::nullopt;
        }
        value.first = type;
        value.second.append(reinterpret_cast<const char*>(data), items * unit);
        XFree(data);
        // The offset advances in 32-bit units. For example, 4096 items of format 8 move it by
        // 1024.
        offset += static_cast<long>(items * static_cast<unsigned long>(format) / 32);
        if (after == 0) break;
    }
    // Deleting tells an owner sending in pieces that we want the next one.
    XDeleteProperty(m_display, m_window, m_property);
    XFlush(m_display);
    return value;
}

std::optional<X11Selection::Value> X11Selection::ReceiveIncrementally(std::chrono::milliseconds timeout) {
    Value whole;
    for (;;) {
        auto piece = WaitFor(
            [&](const XEvent& e) {
                return e.type == PropertyNotify && e.xproperty.window == m_window &&
                       e.xproperty.atom == m_property && e.xproperty.state == PropertyNewValue;
            },
            std::chrono::steady_clock::now() + timeout);
        if (!piece) return std::nullopt;
        auto value = TakeProperty();
        if (!value) return std::nullopt;
        // An empty piece marks the end of an incremental transfer, so the gathered value is
        // complete.
        if (value->second.empty()) return whole;
        if (whole.second.size() + value->second.size() > kLargestValue) return std::nullopt;
        whole.first = value->first;
        whole.second += value->second;
    }
}

} // namespace kv
