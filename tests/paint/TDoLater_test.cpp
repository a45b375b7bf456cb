/*
 * Tests the deferred-call queue on the GUI thread. A call is identified by its handler, meaning
 * object and method, together with its parameter; identical waiting posts merge, and calls run in
 * posting order once the message loop runs. Cancel drops every waiting call of one handler.
 * Recorder logs "name:param" for each call, and Scripted runs a test's own code inside a call to
 * post, cancel or throw from within a pass. Later tests cover the next pass, failures, refusing an
 * unassigned handler, and keeping the host's message queue from filling.
 */
#include "paint/TDoLater.h"

#include <string>
#include <vector>

#include "platform/ui/TControl.h"
#include "platform/win/MessageQueue.h"
#include "tests/platform/win/TestWindow.h"

using namespace kv;
using namespace kv::test;

namespace {

// An object that wants deferred calls and writes down which ones it got.
class Recorder : public TObject {
public:
    explicit Recorder(std::vector<std::string>& log, std::string name = "r")
        : m_log(log), m_name(std::move(name)) {}

    void Call(TObject* Param) { m_log.push_back(m_name + ":" + Name(Param)); }
    void Other(TObject* Param) { m_log.push_back(m_name + ".other:" + Name(Param)); }

    TDoLaterHandler OnCall() { return TDoLaterHandler(this, &Recorder::Call); }
    TDoLaterHandler OnOther() { return TDoLaterHandler(this, &Recorder::Other); }

    static std::string Name(TObject* Param);

private:
    std::vector<std::string>& m_log;
    std::string m_name;
};

TObject A, B, C;

// Maps the three shared parameters to letters, null to nil, and any other pointer to ?.
std::string Recorder::Name(TObject* Param) {
    if (Param == &A) return "A";
    if (Param == &B) return "B";
    if (Param == &C) return "C";
    return Param ? "?" : "nil";
}

class TDoLaterTest : public WindowTest {
protected:
    void SetUp() override { TDoLater::Startup(); }
    void TearDown() override {
        TDoLater::RunQueue();
        WindowTest::TearDown();
    }
    std::vector<std::string> log;
};

TEST_F(TDoLaterTest, IdenticalPostsMergeAndDistinctParamsRunInPostingOrder) {
    struct Case {
        std::vector<TObject*> posts;
        std::vector<std::string> expected;
    };
    // A repeated post merges into the first one, so C, A, C, nil, A, nil runs as C, A, nil.
    const Case cases[] = {
        {{&A, &A, &A}, {"r:A"}},
        {{&A, &B, &C}, {"r:A", "r:B", "r:C"}},
        {{&C, &A, &C, nullptr, &A, nullptr}, {"r:C", "r:A", "r:nil"}},
    };
    for (const Case& c : cases) {
        log.clear();
        Recorder r(log);
        for (TObject* p : c.posts)
            TDoLater::Post(r.OnCall(), p);
        EXPECT_TRUE(log.empty()) << "nothing runs before the message loop does";
        Headless::Pump();
        EXPECT_EQ(log, c.expected);
        EXPECT_EQ(TDoLater::Count(), 0u);
    }
}

TEST_F(TDoLaterTest, IdentityIsCodeObjectAndParam) {
    Recorder r1(log, "r1"), r2(log, "r2");
    TDoLater::Post(r1.OnCall(), &A);
    EXPECT_TRUE(TDoLater::IsQueued(r1.OnCall(), &A));
    EXPECT_FALSE(TDoLater::IsQueued(r1.OnCall(), &B));
    EXPECT_FALSE(TDoLater::IsQueued(r2.OnCall(), &A)) << "another object";
    EXPECT_FALSE(TDoLater::IsQueued(r1.OnOther(), &A)) << "another method of the same object";
    TDoLater::Post(r2.OnCall(), &A);
    TDoLater::Post(r1.OnOther(), &A);
    Headless::Pump();
    // All three identities differ, so none merged, and they ran in posting order.
    EXPECT_EQ(log, (std::vector<std::string>{"r1:A", "r2:A", "r1.other:A"}));
}

TEST_F(TDoLaterTest, CancelRemovesEveryParamOfOneHandlerOnly) {
    Recorder r1(log, "r1"), r2(log, "r2");
    TDoLater::Post(r1.OnCall(), &A);
    TDoLater::Post(r1.OnOther(), &A);
    TDoLater::Post(r2.OnCall(), &A);
    TDoLater::Post(r1.OnCall(), &B);
    // Cancel takes only a handler: both parameters of r1.OnCall go, while r1.OnOther and r2 stay.
    TDoLater::Cancel(r1.OnCall());
    EXPECT_FALSE(TDoLater::IsQueued(r1.OnCall(), &A));
    EXPECT_FALSE(TDoLater::IsQueued(r1.OnCall(), &B));
    Headless::Pump();
    EXPECT_EQ(log, (std::vector<std::string>{"r1.other:A", "r2:A"}));
}

TEST_F(TDoLaterTest, AnObjectThatCancelsInItsDestructorIsNeverCalled) {
    class Owner : public Recorder {
    public:
        using Recorder::Recorder;
        // Cancelling in the destructor removes both waiting calls before the object is gone.
        ~Owner() override { TDoLater::Cancel(OnCall()); }
    };
    {
        Owner doomed(log);
        TDoLater::Post(doomed.OnCall(), &A);
        TDoLater::Post(doomed.OnCall(), &B);
    }
    Recorder survivor(log, "s");
    TDoLater::Post(survivor.OnCall(), &C);
    Headless::Pump();
    EXPECT_EQ(log, (std::vector<std::string>{"s:C"}));
}

// A handler whose behaviour each test chooses.
class Scripted : public TObject {
public:
    std::function<void(TObject*)> body;
    // body must be set before the call runs.
    void Call(TObject* Param) { body(Param); }
    TDoLaterHandler OnCall() { return TDoLaterHandler(this, &Scripted::Call); }
};

TEST_F(TDoLaterTest, APostFromAHandlerRunsInTheSamePassAfterTheWaitingCalls) {
    Recorder r(log);
    Scripted s;
    s.body = [&](TObject*) {
        log.push_back("s");
        // Posted during the pass, this runs after r:A, which was already waiting, within the same
        // RunQueue.
        TDoLater::Post(r.OnCall(), &C);
    };
    TDoLater::Post(s.OnCall(), nullptr);
    TDoLater::Post(r.OnCall(), &A);
    TDoLater::RunQueue();
    EXPECT_EQ(log, (std::vector<std::string>{"s", "r:A", "r:C"}));
    EXPECT_EQ(TDoLater::Count(), 0u);
}

// Work cut into slices: each slice runs in its own pass, so the message loop
// runs between them, and the slice's continuation still merges and cancels
// like any waiting call.
TEST_F(TDoLaterTest, ACallLeftToTheNextPassWaitsForItAndStaysCancellable) {
    Recorder r(log);
    Scripted s;
    int slices = 0;
    s.body = [&](TObject*) {
        log.push_back("slice");
        TDoLater::Post(r.OnCall(), &A);
        if (++slices < 3) {
            // The two posts merge into one call, which waits for the next pass, so RunQueue
            // returns without running it.
            TDoLater::PostNextPass(s.OnCall(), nullptr);
            TDoLater::PostNextPass(s.OnCall(), nullptr);
            EXPECT_TRUE(TDoLater::IsQueued(s.OnCall(), nullptr));
        }
    };
    // Outside a pass it is an ordinary post.
    TDoLater::PostNextPass(s.OnCall(), nullptr);
    TDoLater::RunQueue();
    EXPECT_EQ(log, (std::vector<std::string>{"slice", "r:A"}));
    EXPECT_EQ(TDoLater::Count(), 1u);
    // The message loop's own run message carries the next slice.
    Headless::Pump();
    // The pump keeps running passes until the third slice stops posting.
    EXPECT_EQ(slices, 3);
    log.clear();
    slices = 0;
    TDoLater::Post(s.OnCall(), nullptr);
    TDoLater::RunQueue();
    // After one slice the next is waiting; cancelling it leaves slices at 1 and the queue empty.
    TDoLater::Cancel(s.OnCall());
    TDoLater::RunQueue();
    EXPECT_EQ(slices, 1);
    EXPECT_EQ(TDoLater::Count(), 0u);
}

TEST_F(TDoLaterTest, ARunningCallIsNotWaitingSoItsOwnIdenticalPostQueuesANewOne) {
    Scripted s;
    int runs = 0;
    s.body = [&](TObject* Param) {
        // Inside its own call the identity is not waiting, so the repost adds a new entry, which
        // runs later in the same RunQueue: three runs in all.
        EXPECT_FALSE(TDoLater::IsQueued(s.OnCall(), Param));
        if (++runs < 3) TDoLater::Post(s.OnCall(), Param);
    };
    TDoLater::Post(s.OnCall(), &A);
    TDoLater::RunQueue();
    EXPECT_EQ(runs, 3);
}

TEST_F(TDoLaterTest, CancelFromInsideTheRunningCallRemovesItsOtherCallsOnly) {
    Scripted s;
    Recorder r(log);
    std::vector<TObject*> ran;
    s.body = [&](TObject* Param) {
        ran.push_back(Param);
        // Cancelling during A's call removes s's waiting B and C but not the running call, which
        // still logs; r's C is untouched.
        TDoLater::Cancel(s.OnCall());
        log.push_back("still running");
    };
    TDoLater::Post(s.OnCall(), &A);
    TDoLater::Post(s.OnCall(), &B);
    TDoLater::Post(r.OnCall(), &C);
    TDoLater::Post(s.OnCall(), &C);
    Headless::Pump();
    EXPECT_EQ(ran, (std::vector<TObject*>{&A}));
    EXPECT_EQ(log, (std::vector<std::string>{"still running", "r:C"}));
}

TEST_F(TDoLaterTest, AFailingHandlerIsDroppedAndTheRestOfTheQueueRuns) {
    Scripted failing;
    int failures = 0;
    failing.body = [&](TObject*) {
        ++failures;
        throw Exception("handler failed");
    };
    Recorder r(log);
    TDoLater::Post(failing.OnCall(), nullptr);
    TDoLater::Post(r.OnCall(), &A);
    try {
        // The exception reaches the caller only after the rest of the queue has run, since r:A is
        // logged.
        TDoLater::RunQueue();
        ADD_FAILURE() << "the failure must reach the caller";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "handler failed");
    }
    EXPECT_EQ(log, (std::vector<std::string>{"r:A"}));
    EXPECT_FALSE(TDoLater::IsQueued(failing.OnCall(), nullptr));

    // The queue is not locked up and the failed call does not come back.
    // Through the hidden window the failure goes to the application's
    // handler instead of into the message loop.
    std::vector<std::string> reported;
    auto previous =
        SetApplicationExceptionHandler([&](const std::exception& e) { reported.push_back(e.what()); });
    TDoLater::Post(r.OnCall(), &B);
    TDoLater::Post(failing.OnCall(), nullptr);
    TDoLater::Post(r.OnCall(), &C);
    Headless::Pump();
    SetApplicationExceptionHandler(previous);
    EXPECT_EQ(log, (std::vector<std::string>{"r:A", "r:B", "r:C"}));
    EXPECT_EQ(reported, (std::vector<std::string>{"handler failed"}));
    // The failing handler ran once for each of its two posts.
    EXPECT_EQ(failures, 2);
    EXPECT_EQ(TDoLater::Count(), 0u);
}

TEST_F(TDoLaterTest, AnUnassignedHandlerIsRefused) {
    EXPECT_THROW(TDoLater::Post(TDoLaterHandler(), nullptr), EInvalidArgument);
    EXPECT_EQ(TDoLater::Count(), 0u);
}

TEST_F(TDoLaterTest, ABurstOfPostsSendsOneMessageSoTheHostsQueueKeepsRoom) {
    // MaxPosted + 10 posts would exceed the host queue's limit if each sent a message, yet only
    // one message is posted.
    std::vector<TObject> params(MessageQueue::MaxPosted + 10);
    int runs = 0;
    Scripted s;
    s.body = [&](TObject*) { ++runs; };
    for (TObject& p : params)
        TDoLater::Post(s.OnCall(), &p);
    EXPECT_EQ(MessageQueue::Current()->PostedCount(), 1u);
    TestWindow other(TRect::FromSize(0, 0, 10, 10));
    // Another window's post must still fit, and it is delivered once.
    EXPECT_TRUE(PostMessage(other.hwnd, WM_USER));
    Headless::Pump();
    EXPECT_EQ(runs, static_cast<int>(params.size()));
    EXPECT_EQ(other.Count(WM_USER), 1u);
}

TEST_F(TDoLaterTest, TheHiddenWindowComesBackOnTheGuiThreadAfterItWasDestroyed) {
    Recorder r(log);
    ASSERT_NE(TDoLater::Window(), 0u);
    DestroyWindow(TDoLater::Window());
    EXPECT_EQ(TDoLater::Window(), 0u);
    // A post on the GUI thread recreates the window at once, unlike a worker's first post.
    TDoLater::Post(r.OnCall(), &A);
    EXPECT_NE(TDoLater::Window(), 0u);
    Headless::Pump();
    EXPECT_EQ(log, (std::vector<std::string>{"r:A"}));
}

} // namespace
