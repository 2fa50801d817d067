// What sys::PausableTask does the same way on every system; the stack
// switching itself is each system's (posix/, windows/).

#include "sys/PausableTask.h"

#include "sys/common/RunningTask.h"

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
