#pragma once
// Handing work from worker threads to the GUI thread. A worker's Synchronize
// blocks until the GUI thread has run the call in CheckSynchronize; the
// wake-up hook tells the GUI thread that calls wait.
#include <functional>
#include <thread>

namespace kv {

// Runs call on the main thread and waits for it; when the call throws, the
// worker gets an Exception with its message. On the main thread the call runs at once.
void Synchronize(std::function<void()> call);
// Runs every waiting call; true when one ran. Does nothing off the main thread.
bool CheckSynchronize();

// Whether a worker waits for the main thread.
bool SynchronizePending();

// Called (on the worker) whenever a call starts waiting. The default posts a
// message to the main thread's queue that makes its message loop run
// CheckSynchronize; a host or the deferred-call machinery may post to a
// window of its own instead. Answers the previous hook.
std::function<void()> SetWakeMainThread(std::function<void()> hook);

// The GUI thread: the thread that loaded the library unless changed.
std::thread::id MainThreadId();
void SetMainThreadId(std::thread::id id);

} // namespace kv
