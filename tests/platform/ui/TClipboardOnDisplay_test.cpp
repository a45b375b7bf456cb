// The clipboard on a private Xvfb, against a second connection that plays
// another program with plain Xlib.
#include <gtest/gtest.h>

#include <poll.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <optional>
#include <thread>

#include "platform/ui/TClipboard.h"
#include "platform/win/X11Display.h"
#include "tests/platform/win/TestWindow.h"
#include "tests/platform/win/XvfbServer.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

using namespace kv;
using namespace kv::test;

namespace {

// Mixes ASCII, accented Latin letters, a dash and CJK characters, so a narrower text form has
// characters it cannot carry.
const std::string kText = "Vorgang – Größe ü 日程";

// Reads the whole property, up to 1 << 24 32-bit units, and deletes it because the delete argument
// is 1; that deletion is what asks an incremental sender for its next piece. Xlib returns
// format-32 data as longs, so each item counts sizeof(long) bytes. When no data comes back the
// result is empty.
std::string PropertyBytes(Display* d, ::Window w, Atom property, Atom* type = nullptr) {
    Atom actual = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    XGetWindowProperty(d, w, property, 0, 1L << 24, 1, AnyPropertyType, &actual, &format, &items, &after,
                       &data);
    size_t unit = format == 32 ? sizeof(long) : 1;
    std::string bytes(reinterpret_cast<char*>(data), data ? items * unit : 0);
    if (data) XFree(data);
    if (type) *type = actual;
    return bytes;
}

// Another program on the display: a window of its own and a connection used
// only from the thread it is running on.
class OtherProgram {
public:
    // Opens a second connection to the same server. The 1x1 window is never mapped; it serves as
    // requestor and as owner. The four atoms are the ones the selection protocol below needs.
    explicit OtherProgram(const std::string& display) {
        d = XOpenDisplay(display.c_str());
        window = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
        clipboard = XInternAtom(d, "CLIPBOARD", 0);
        utf8 = XInternAtom(d, "UTF8_STRING", 0);
        targets = XInternAtom(d, "TARGETS", 0);
        incr = XInternAtom(d, "INCR", 0);
    }
    // Stops and joins the owner thread before closing the connection, because that thread is still
    // using d.
    ~OtherProgram() {
        stop = true;
        if (owner.joinable()) owner.join();
        XCloseDisplay(d);
    }

    // Asks the owner for target and waits, pumping our side, for its answer;
    // nothing when refused.
    std::optional<std::string> Read(Atom target, Atom property, Atom* type = nullptr) {
        // Our clipboard code runs on the test thread, so while the request is outstanding this
        // loop pumps our messages, or our side would never answer. It checks for the reply every 2
        // ms without blocking and gives up after 5 seconds.
        XConvertSelection(d, clipboard, target, property, window, CurrentTime);
        XFlush(d);
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        XEvent e;
        while (!XCheckTypedWindowEvent(d, window, SelectionNotify, &e)) {
            if (std::chrono::steady_clock::now() > end) return std::nullopt;
            Headless::Pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        if (e.xselection.property == None) return std::nullopt;
        // Reads whichever property the reply names, since a request that names no property is
        // answered in a property the owner picks.
        return PropertyBytes(d, window, e.xselection.property, type);
    }

    // Owns the clipboard with text and answers from a thread of its own:
    // in pieces of `piece` bytes when that is not zero. Before answering it
    // the text it runs `meanwhile` (with its connection).
    void Own(std::string text, size_t piece = 0, std::function<void(Display*)> meanwhile = {}) {
        // XSync makes sure the server records the ownership before Own returns and the test starts
        // reading.
        XSetSelectionOwner(d, clipboard, window, CurrentTime);
        XSync(d, 0);
        // From here on d is used only by this thread. Selection requests arrive whatever the event
        // mask, so the window's own mask is cleared.
        owner = std::thread([this, text = std::move(text), piece, meanwhile] {
            XSelectInput(d, window, 0);
            // receiver and receiving name the window and property of the incremental transfer in
            // progress, and sent counts the bytes already handed over.
            size_t sent = 0;
            ::Window receiver = 0;
            Atom receiving = None;
            while (!stop) {
                while (XPending(d) > 0) {
                    XEvent e;
                    XNextEvent(d, &e);
                    if (e.type == SelectionRequest) {
                        const XSelectionRequestEvent& r = e.xselectionrequest;
                        // meanwhile runs only for text requests, before the reply goes out.
                        if (meanwhile && r.target == utf8) meanwhile(d);
                        XEvent reply{};
                        // Fills the fields in order: type, serial, send_event, display, requestor,
                        // selection, target, property and time.
                        reply.xselection = {SelectionNotify, 0,        1,          d,     r.requestor,
                                            r.selection,     r.target, r.property, r.time};
                        // For an incremental answer, the INCR property carries the total size, and
                        // the requestor's window is watched for the property deletions that ask
                        // for each piece.
                        if (r.target == utf8 && piece > 0) {
                            long size = static_cast<long>(text.size());
                            XSelectInput(d, r.requestor, PropertyChangeMask);
                            XChangeProperty(d, r.requestor, r.property, incr, 32, PropModeReplace,
                                            reinterpret_cast<unsigned char*>(&size), 1);
                            receiver = r.requestor;
                            receiving = r.property;
                            sent = 0;
                        } else if (r.target == targets) {
                            Atom offered[] = {targets, utf8};
                            XChangeProperty(d, r.requestor, r.property, XA_ATOM, 32, PropModeReplace,
                                            reinterpret_cast<unsigned char*>(offered), 2);
                        } else if (r.target == utf8) {
                            XChangeProperty(d, r.requestor, r.property, utf8, 8, PropModeReplace,
                                            reinterpret_cast<const unsigned char*>(text.data()),
                                            static_cast<int>(text.size()));
                        } else {
                            // A target not handled above is refused by replying with no property.
                            reply.xselection.property = None;
                        }
                        XSendEvent(d, r.requestor, 0, 0, &reply);
                    } else if (e.type == PropertyNotify && e.xproperty.window == receiver &&
                               e.xproperty.atom == receiving && e.xproperty.state == PropertyDelete) {
                        // The reader took a piece: the next, or an empty one to end.
                        size_t n = std::min(piece, text.size() - sent);
                        XChangeProperty(d, receiver, receiving, utf8, 8, PropModeReplace,
                                        reinterpret_cast<const unsigned char*>(text.data() + sent),
                                        static_cast<int>(n));
                        sent += n;
                        if (n == 0) receiver = 0;
                    }
                }
                // Flushes the replies, then waits at most 10 ms for input, so stop is noticed soon
                // after it is set.
                XFlush(d);
                pollfd fd{ConnectionNumber(d), POLLIN, 0};
                poll(&fd, 1, 10);
            }
        });
    }

    // The tests also use d from their own thread, but only before Own is called or in tests that
    // never call it.
    Display* d = nullptr;
    ::Window window = 0;
    Atom clipboard = 0, utf8 = 0, targets = 0, incr = 0;
    std::atomic<bool> stop{false};
    std::thread owner;
};

// Skips when Xvfb is missing. Otherwise it starts a private server, points our display layer at it
// and connects the other program. TearDown destroys our windows, then the other program with its
// thread, then our connection, and stops the server last because every connection depends on it.
class TClipboardOnDisplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!XvfbServer::Installed()) GTEST_SKIP() << "Xvfb is not installed";
        server = std::make_unique<XvfbServer>();
        ASSERT_FALSE(server->Display().empty()) << "Xvfb did not start";
        ASSERT_TRUE(UseX11Display(server->Display()));
        other = std::make_unique<OtherProgram>(server->Display());
    }
    void TearDown() override {
        for (HWND h : GetTopLevelWindows())
            DestroyWindow(h);
        other.reset();
        CloseX11Display();
        server.reset();
    }

    Atom AtomNamed(const char* name) { return XInternAtom(other->d, name, 0); }

    std::unique_ptr<XvfbServer> server;
    std::unique_ptr<OtherProgram> other;
};

// After SetAsText we own the selection and AsText answers from our copy. The other program then
// asks for each form: TEXT is answered as UTF-8, STRING gets single-byte text with ? for the
// characters it cannot carry, and an unknown target is refused. TARGETS must list the four forms
// in order.
TEST_F(TClipboardOnDisplayTest, OurTextIsOfferedToOtherProgramsInEachTextForm) {
    Clipboard().SetAsText(kText);
    ASSERT_TRUE(OwnsX11Clipboard());
    EXPECT_EQ(Clipboard().AsText(), kText) << "our own text, without asking the server";
    const Atom property = AtomNamed("PROBE");
    struct Case {
        const char* target;
        Atom property; // None: a client that names no property gets the target as one
        std::optional<std::string> answer;
        Atom type;
    } cases[] = {
        {"UTF8_STRING", property, kText, AtomNamed("UTF8_STRING")},
        {"TEXT", property, kText, AtomNamed("UTF8_STRING")},
        {"STRING", property,
         "Vorgang ? Gr\xF6\xDF"
         "e \xFC ??",
         XA_STRING},
        {"UTF8_STRING", None, kText, AtomNamed("UTF8_STRING")},
        {"image/png", property, std::nullopt, None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        Atom type = None;
        EXPECT_EQ(other->Read(AtomNamed(c.target), c.property, &type), c.answer);
        if (c.answer) {
            EXPECT_EQ(type, c.type);
        }
    }
    // TARGETS arrives as 32-bit items that Xlib returns as longs, the size of Atom, so the bytes
    // copy straight into Atoms.
    std::string targets = other->Read(AtomNamed("TARGETS"), property).value_or("");
    std::vector<Atom> offered(targets.size() / sizeof(Atom));
    std::memcpy(offered.data(), targets.data(), offered.size() * sizeof(Atom));
    EXPECT_EQ(offered, (std::vector<Atom>{AtomNamed("TARGETS"), AtomNamed("UTF8_STRING"), XA_STRING,
                                          AtomNamed("TEXT")}));
}

// XExtendedMaxRequestSize counts 4-byte units, so the text is 16 bytes more than one request can
// carry. The read must be refused rather than cut short, and our copy must stay whole.
TEST_F(TClipboardOnDisplayTest, TextLargerThanOneRequestIsRefusedNotCut) {
    std::string huge(XExtendedMaxRequestSize(other->d) * 4 + 16, 'x');
    Clipboard().SetAsText(huge);
    EXPECT_EQ(other->Read(AtomNamed("UTF8_STRING"), AtomNamed("PROBE")), std::nullopt);
    EXPECT_EQ(Clipboard().AsText(), huge) << "still ours in full";
}

// The ConfigureNotify from the resize arrives while AsText waits for the answer. It must still
// turn into a WM_SIZE carrying 150 by 90 once we pump.
TEST_F(TClipboardOnDisplayTest, AnotherProgramsTextIsReadWhileDisplayEventsStillBecomeMessages) {
    TestWindow w(TRect::FromSize(0, 0, 100, 80));
    Headless::Pump();
    ::Window xid = X11WindowOf(w.hwnd);
    // The owner resizes our window before it answers, so the resize arrives
    // while we wait.
    other->Own(kText, 0, [xid](Display* d) {
        XResizeWindow(d, xid, 150, 90);
        XSync(d, 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    });
    // Once the other program owns the selection, we must no longer hold it.
    EXPECT_FALSE(OwnsX11Clipboard());
    EXPECT_TRUE(Clipboard().HasText());
    EXPECT_EQ(Clipboard().AsText(), kText);
    Headless::Pump();
    auto sizes = w.Messages(WM_SIZE);
    ASSERT_FALSE(sizes.empty());
    EXPECT_EQ(sizes.back().lParam, MAKELPARAM(150, 90));
}

// Five thousand lines come to many times the 4096-byte piece size, so the reader has to put many
// incremental pieces together in order.
TEST_F(TClipboardOnDisplayTest, TextSentInPiecesArrivesWhole) {
    std::string text;
    for (int i = 0; i < 5000; ++i)
        text += "Zeile " + std::to_string(i) + " – ü\n";
    other->Own(text, 4096);
    EXPECT_EQ(Clipboard().AsText(), text);
}

// The other program takes the selection from its main connection without starting a thread, so no
// request is ever answered. The loop pumps until our side sees that it lost the selection, for at
// most 5 seconds. AsText must then give an empty string within 3 seconds.
TEST_F(TClipboardOnDisplayTest, LosingTheSelectionDropsOurCopyAndASilentOwnerGivesEmptyText) {
    Clipboard().SetAsText(kText);
    ASSERT_TRUE(OwnsX11Clipboard());
    // The other program takes the selection but never answers.
    XSetSelectionOwner(other->d, other->clipboard, other->window, CurrentTime);
    XSync(other->d, 0);
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (OwnsX11Clipboard() && std::chrono::steady_clock::now() < end)
        Headless::Pump();
    EXPECT_FALSE(OwnsX11Clipboard());
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Clipboard().AsText(), "");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3)) << "the wait is bounded";
}

// Clear while another program owns the selection must leave the selection with no owner, and our
// side must then report no text.
TEST_F(TClipboardOnDisplayTest, ClearLeavesTheSelectionWithoutOwner) {
    other->Own(kText);
    ASSERT_TRUE(Clipboard().HasText());
    Clipboard().Clear();
    // Asked on a connection of its own: the other program's belongs to its owner thread.
    Display* probe = XOpenDisplay(server->Display().c_str());
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(XGetSelectionOwner(probe, XInternAtom(probe, "CLIPBOARD", 0)), static_cast<::Window>(None));
    XCloseDisplay(probe);
    EXPECT_FALSE(Clipboard().HasText());
    EXPECT_EQ(Clipboard().AsText(), "");
}

} // namespace
