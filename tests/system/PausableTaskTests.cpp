// sys::PausableTask: work that waits for the user pauses instead of holding
// the caller's thread, continues where it paused, and ends at once when
// abandoned.

#include "sys/PausableTask.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <pthread.h>
#include <unistd.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace
{
/// A pipe whose read end has input once something is written.
struct Pipe
{
    int fds[2] {};
    Pipe() { EXPECT_EQ (pipe (fds), 0); }
    ~Pipe()
    {
        close (fds[0]);
        close (fds[1]);
    }
    void write() { ASSERT_EQ (::write (fds[1], "x", 1), 1); }
    bool readable() const
    {
        pollfd p { fds[0], POLLIN, 0 };
        return ::poll (&p, 1, 0) == 1;
    }
};
} // namespace

TEST (PausableTask, WaitingWorkPausesAndGoesOnWhereItPausedOnTheSameThread)
{
    sys::PausableTask task;
    Pipe answer;
    std::vector<std::string> trace;
    const pthread_t caller = pthread_self();
    bool sameThread = false;
    auto work = [&] {
        trace.push_back ("asked");
        int waits = 0;
        while (! answer.readable())
        {
            ASSERT_TRUE (sys::waitForUser (answer.fds[0], 200));
            ++waits;
        }
        sameThread = pthread_equal (pthread_self(), caller);
        trace.push_back ("answered after " + std::to_string (waits) + " pauses");
    };
    EXPECT_FALSE (task.run (work)) << "no answer yet: the caller has its thread back";
    EXPECT_TRUE (task.isPaused());
    EXPECT_EQ (sys::PausableTask::current(), nullptr);
    EXPECT_FALSE (task.resume());
    EXPECT_FALSE (task.resume());
    answer.write();
    EXPECT_TRUE (task.resume());
    EXPECT_FALSE (task.isPaused());
    EXPECT_TRUE (sameThread);
    EXPECT_EQ (trace, (std::vector<std::string> { "asked", "answered after 3 pauses" }));

    // The task runs the next work as well; work that never waits ends in run().
    int runs = 0;
    EXPECT_TRUE (task.run ([&] { ++runs; }));
    EXPECT_EQ (runs, 1);
}

TEST (PausableTask, FinishEndsEveryWaitAsCancelled)
{
    Pipe never;
    std::vector<bool> waits;
    {
        sys::PausableTask task;
        EXPECT_FALSE (task.run ([&] {
            waits.push_back (sys::waitForUser (never.fds[0], 200)); // the question
            waits.push_back (sys::waitForUser (never.fds[0], 200)); // a second one after the first was cancelled
            waits.push_back (sys::userWaitAbandoned());
        }));
        task.finish();
        EXPECT_FALSE (task.isPaused());
    }
    EXPECT_EQ (waits, (std::vector<bool> { false, false, true }));

    // A task destroyed while paused finishes its work first.
    bool ended = false;
    {
        sys::PausableTask task;
        task.run ([&] {
            sys::waitForUser (never.fds[0], 200);
            ended = true;
        });
        EXPECT_FALSE (ended);
    }
    EXPECT_TRUE (ended);
}

TEST (PausableTask, OutsideATaskAWaitWaitsAndABusyTaskRunsWorkInPlace)
{
    Pipe answer;
    answer.write();
    EXPECT_TRUE (sys::waitForUser (answer.fds[0], 1000)); // input there: returns at once
    EXPECT_FALSE (sys::userWaitAbandoned());

    sys::PausableTask task;
    Pipe never;
    int inner = 0;
    EXPECT_FALSE (task.run ([&] { sys::waitForUser (never.fds[0], 200); }));
    // While paused (a host's key event while a dialog is open): the work runs here.
    EXPECT_TRUE (task.run ([&] { ++inner; }));
    EXPECT_EQ (inner, 1);
    EXPECT_TRUE (task.isPaused());
    task.finish();
}

TEST (PausableTask, AnExceptionEndsTheWorkButNotTheCaller)
{
    sys::PausableTask task;
    EXPECT_TRUE (task.run ([] { throw std::runtime_error ("lost"); }));
    int runs = 0;
    EXPECT_TRUE (task.run ([&] { ++runs; }));
    EXPECT_EQ (runs, 1);
}
