#include "sys/PausableTask.h"

#include "sys/common/RunningTask.h"

#include <windows.h>


namespace sys
{
namespace
{
/// Hands every message waiting in this thread's queue to its window.
void deliverMessages()
{
    MSG msg;
    while (PeekMessageW (&msg, nullptr, 0, 0, PM_REMOVE))
    {
        if (msg.message == WM_QUIT)
        {
            // Not ours to take: the thread's own loop must still see it.
            PostQuitMessage (int (msg.wParam));
            return;
        }
        TranslateMessage (&msg);
        DispatchMessageW (&msg);
    }
}
} // namespace

/// The task's fiber (its own stack; Windows puts a guard page below it) and
/// the fiber of whoever ran or resumed it.
struct PausableTask::Context
{
    std::size_t size = 0;
    LPVOID fiber = nullptr;
    LPVOID caller = nullptr;
    /// The caller's thread was made a fiber for the switch (and is made a
    /// plain thread again when the switch comes back).
    bool convertedCaller = false;

    explicit Context (std::size_t bytes) : size (bytes) {}
    ~Context()
    {
        if (fiber) DeleteFiber (fiber);
    }
};

PausableTask::PausableTask (std::size_t stackBytes) : ctx (std::make_unique<Context> (stackBytes)) {}

PausableTask::~PausableTask()
{
    finish();
}

void PausableTask::entry()
{
    PausableTask* self = detail::runningTask();
    self->runWork();
    // A fiber must never return (that would end the thread): back to the
    // caller, which deletes this fiber.
    SwitchToFiber (self->ctx->caller);
}

bool PausableTask::run (std::function<void()> w)
{
    if (state != State::idle)
    {
        // Busy: the work runs here, and any wait inside it pauses the task
        // it is part of.
        w();
        return true;
    }
    if (ctx->fiber == nullptr)
        // (x86-64 has one calling convention: the lambda is a fiber procedure.)
        ctx->fiber = CreateFiberEx (0, ctx->size, FIBER_FLAG_FLOAT_SWITCH, [] (LPVOID) { entry(); }, nullptr);
    if (ctx->fiber == nullptr)
    {
        // No fiber could be made: the work runs (and waits) on the caller's stack.
        w();
        return true;
    }
    work = std::move (w);
    abandoned = false;
    return switchIn();
}

namespace
{
/// The running fiber of a thread that is one. (GCC 12 misreads the TEB
/// access of mingw-w64's inline GetCurrentFiber as an out-of-bounds read.)
LPVOID currentFiber()
{
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Warray-bounds"
    return GetCurrentFiber();
#pragma GCC diagnostic pop
}
} // namespace

bool PausableTask::switchIn()
{
    PausableTask* outer = detail::runningTask();
    ctx->convertedCaller = ! IsThreadAFiber();
    ctx->caller = ctx->convertedCaller ? ConvertThreadToFiber (nullptr) : currentFiber();
    if (ctx->caller == nullptr)
    {
        // The thread cannot switch stacks now: the paused work stays paused.
        ctx->convertedCaller = false;
        return state == State::idle;
    }
    detail::runningTask() = this;
    state = State::running;
    SwitchToFiber (ctx->fiber);
    detail::runningTask() = outer;
    if (ctx->convertedCaller) ConvertFiberToThread();
    ctx->convertedCaller = false;
    if (state != State::idle)
        return false;
    // The work ended: its fiber is not needed until the next run.
    DeleteFiber (ctx->fiber);
    ctx->fiber = nullptr;
    return true;
}

void PausableTask::pause()
{
    if (detail::runningTask() != this || state != State::running)
        return;
    state = State::paused;
    SwitchToFiber (ctx->caller);
}

bool waitForUser (int timeoutMs)
{
    PausableTask* task = PausableTask::current();
    if (task != nullptr && task->isAbandoned())
        return false;
    if (task == nullptr)
    {
        MsgWaitForMultipleObjects (0, nullptr, FALSE, DWORD (timeoutMs < 0 ? INFINITE : timeoutMs), QS_ALLINPUT);
        deliverMessages();
        return true;
    }
    // The host's loop delivers our windows' messages until the next resume.
    task->pause();
    return ! task->isAbandoned();
}

} // namespace sys
