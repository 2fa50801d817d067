// What sys::PausableTask does the same way on every system; the stack
// switching itself is each system's (posix/, windows/).

#include "sys/PausableTask.h"

#include "sys/common/RunningTask.h"

#include <cstdio>

namespace sys
{
PausableTask*& detail::runningTask() noexcept
{
    thread_local PausableTask* task = nullptr;
    return task;
}

PausableTask* PausableTask::current() noexcept
{
    return detail::runningTask();
}

bool PausableTask::isPaused() const noexcept
{
    return state == State::paused;
}

bool PausableTask::resume()
{
    if (state != State::paused)
        return true;
    return switchIn();
}

void PausableTask::runWork() noexcept
{
    try
    {
        work();
    }
    catch (...)
    {
        // Nothing may unwind past the task's first frame.
        std::fputs ("KELVOR: a user-interface task ended with an exception\n", stderr);
    }
    work = nullptr;
    state = State::idle;
}

void PausableTask::finish()
{
    if (detail::runningTask() == this)
    {
        // Asked from inside the work: its remaining waits end at once.
        abandoned = true;
        return;
    }
    if (state != State::paused)
        return;
    abandoned = true;
    while (! resume())
    {
    }
}

bool userWaitAbandoned() noexcept
{
    const PausableTask* task = PausableTask::current();
    return task != nullptr && task->isAbandoned();
}
} // namespace sys
