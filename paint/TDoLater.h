#pragma once
// Deferred calls: a method to be called later, after the current message has
// been handled, from the message loop of the GUI thread. A burst of identical
// requests (same handler code, same handler object, same Param) costs one
// call. The hidden window that runs the queue also wakes the GUI thread for
// the thread synchronisation of workers.
#include <cstddef>

#include "platform/ui/Method.h"
#include "platform/win/WinTypes.h"

namespace kv {

// Private messages of the hidden window.
constexpr UINT WM_DOLATER_SYNC = 40924; // run the waiting thread synchronisations
constexpr UINT WM_DOLATER_RUN = 40925;  // run the queue

// What a deferred call calls: a method of the object that wants the call.
using TDoLaterHandler = TMethod<void(TObject* Param)>;

class TDoLater {
public:
    TDoLater() = delete;

    // Queues a call unless an identical one waits. Any thread. A call that is
    // running does not count as waiting: its handler may queue itself again.
    // Throws EInvalidArgument for an unassigned handler.
    static void Post(const TDoLaterHandler& Handler, TObject* Param = nullptr);
    // Like Post, but a pass of the queue that is running now leaves the call
    // to the next pass, so that work cut into slices lets the message loop
    // run between them. Outside a pass it is Post.
    static void PostNextPass(const TDoLaterHandler& Handler, TObject* Param = nullptr);
    // Removes every waiting call of Handler, whatever its Param. The call that
    // is running is not waiting and stays. Any thread; on another thread than
    // the one running a call of Handler, it returns once that call is done, so
    // the handler's object may be freed right after.
    static void Cancel(const TDoLaterHandler& Handler);
    // Whether a call of Handler with Param waits. Any thread.
    static bool IsQueued(const TDoLaterHandler& Handler, TObject* Param);
    // Runs every waiting call, oldest first, including the calls the handlers
    // queue meanwhile. A handler that throws is dropped like one that ran; the
    // others still run, and the first failure is thrown at the end.
    static void RunQueue();
    // The number of waiting calls.
    static size_t Count();

    // Creates the hidden window and installs the synchronisation wake-up,
    // when called on the GUI thread (MainThreadId); elsewhere it does
    // nothing. Runs when the library loads; posts from the GUI thread repeat
    // it when the window has gone.
    static void Startup();
    // Runs the queue once more, frees it, destroys the hidden window and puts
    // the previous wake-up back. For unloading the library.
    static void Shutdown();
    // The hidden window, 0 while there is none.
    static HWND Window();
};

} // namespace kv
