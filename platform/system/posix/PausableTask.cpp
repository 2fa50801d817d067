/*
 * The ucontext back end of PausableTask. Context owns a private stack under a guard page, plus the
 * saved contexts of the task and its caller. run prepares a fresh task context and switchIn swaps
 * to it with runningTask set. pause swaps back, and entry ends the work by jumping to the caller
 * without saving. Each switch is announced to ASan, TSan and Valgrind when they are present, since
 * they otherwise lose track of the stack. waitForUser uses poll: it blocks outside a task, but
 * inside one it pauses instead of blocking.
 */
#include "sys/PausableTask.h"

#include "sys/common/RunningTask.h"

#include <poll.h>
#include <sys/mman.h>
#include <ucontext.h>
#include <unistd.h>

#include <cstdlib>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
// Clang spelling of the sanitizer checks; the GCC macros below set the same flags.
#define KELVOR_TASK_ASAN 1
#endif
#if __has_feature(thread_sanitizer)
#define KELVOR_TASK_TSAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define KELVOR_TASK_ASAN 1
#endif
#if defined(__SANITIZE_THREAD__)
#define KELVOR_TASK_TSAN 1
#endif

#if KELVOR_TASK_ASAN
#include <sanitizer/common_interface_defs.h>
#endif
#if KELVOR_TASK_TSAN
#include <sanitizer/tsan_interface.h>
#endif
#if __has_include(<valgrind/valgrind.h>)
#include <valgrind/valgrind.h>
// Valgrind client requests do nothing when the program runs outside Valgrind.
#define KELVOR_TASK_VALGRIND 1
#endif

namespace sys
{
/// The task's stack (mapped with a guard page below it, so an overflow
/// faults instead of writing over other memory) and the two contexts.
struct PausableTask::Context
{
    std::size_t size = 0;
    std::size_t guard = 0;
    void* mapping = nullptr;
    void* stack = nullptr;
    ucontext_t task {};
    ucontext_t caller {};
    unsigned valgrindId = 0;
#if KELVOR_TASK_ASAN
    // ASan fake-stack handles saved at each switch. callerBottom and callerSize are the caller's
    // stack bounds, learned on arriving in the task and needed when leaving it.
    void* fakeStackOfCaller = nullptr;
    void* fakeStackOfTask = nullptr;
    const void* callerBottom = nullptr;
    std::size_t callerSize = 0;
#endif
#if KELVOR_TASK_TSAN
    void* tsanTask = nullptr;
    void* tsanCaller = nullptr;
#endif

    explicit Context (std::size_t bytes)
    {
        const std::size_t page = std::size_t (sysconf (_SC_PAGESIZE));
        guard = page;
        // Rounded up to whole pages: 1,000,000 bytes with 4096-byte pages gives 245 pages,
        // 1,003,520 bytes.
        size = (bytes + page - 1) / page * page;
        // MAP_NORESERVE reserves no swap up front; pages are backed only as the stack touches
        // them.
        mapping = mmap (nullptr, size + guard, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (mapping == MAP_FAILED)
        {
            // A null stack makes run do its work inline on the caller's stack.
            mapping = nullptr;
            return;
        }
        // The stack grows down, so the inaccessible page goes at the lowest addresses, below the
        // stack.
        mprotect (mapping, guard, PROT_NONE);
        stack = static_cast<char*> (mapping) + guard;
#if KELVOR_TASK_VALGRIND
        valgrindId = VALGRIND_STACK_REGISTER (stack, static_cast<char*> (stack) + size);
#endif
#if KELVOR_TASK_TSAN
        tsanTask = __tsan_create_fiber (0);
#endif
    }
    ~Context()
    {
#if KELVOR_TASK_TSAN
        if (tsanTask) __tsan_destroy_fiber (tsanTask);
#endif
#if KELVOR_TASK_VALGRIND
        if (mapping) VALGRIND_STACK_DEREGISTER (valgrindId);
#endif
        if (mapping) munmap (mapping, size + guard);
    }

    /// Leaves the caller's stack for the task's.
    void enterTask()
    {
#if KELVOR_TASK_TSAN
        // Remembers the caller's fiber so leaveTask can switch back to it.
        tsanCaller = __tsan_get_current_fiber();
        __tsan_switch_to_fiber (tsanTask, 0);
#endif
#if KELVOR_TASK_ASAN
        __sanitizer_start_switch_fiber (&fakeStackOfCaller, stack, size);
#endif
        // Returns when the task pauses or its work ends.
        swapcontext (&caller, &task);
#if KELVOR_TASK_ASAN
        __sanitizer_finish_switch_fiber (fakeStackOfCaller, nullptr, nullptr);
#endif
    }

    /// On the task's stack, right after it was entered.
    void arrivedInTask()
    {
#if KELVOR_TASK_ASAN
        __sanitizer_finish_switch_fiber (fakeStackOfTask, &callerBottom, &callerSize);
#endif
    }

    /// Leaves the task's stack for the caller's; `ending`: never comes back.
    void leaveTask (bool ending)
    {
#if KELVOR_TASK_ASAN
        // Ending passes null, so ASan frees the task's fake stack instead of keeping it for a
        // return.
        __sanitizer_start_switch_fiber (ending ? nullptr : &fakeStackOfTask, callerBottom, callerSize);
#endif
#if KELVOR_TASK_TSAN
        __tsan_switch_to_fiber (tsanCaller, 0);
#endif
        // setcontext saves nothing: the ended task's context is never resumed, and the next run
        // builds a new one.
        if (ending)
            setcontext (&caller);
        else
            swapcontext (&task, &caller);
        // Reached only through swapcontext, when the task is resumed.
        arrivedInTask();
    }
};

PausableTask::PausableTask (std::size_t stackBytes) : ctx (std::make_unique<Context> (stackBytes)) {}

PausableTask::~PausableTask()
{
    // Paused work is resumed with every wait abandoned until it ends, so its frames unwind before
    // Context unmaps their stack.
    finish();
}

void PausableTask::entry()
{
    // makecontext passes no arguments, so the task is found through runningTask, which switchIn
    // set.
    PausableTask* self = detail::runningTask();
    self->ctx->arrivedInTask();
    self->runWork();
    // uc_link is null, so returning from entry would end the thread; the explicit jump back is
    // required.
    self->ctx->leaveTask (true);
}

bool PausableTask::run (std::function<void()> w)
{
    // Also taken when run is called from inside this task's own work, since state is running then.
    if (state != State::idle || ctx->stack == nullptr)
    {
        // Busy (or no stack could be mapped): the work runs here, and any
        // wait inside it waits (or pauses the task it is part of).
        w();
        return true;
    }
    work = std::move (w);
    // Each run starts with waits that may pause again.
    abandoned = false;
    // makecontext needs a context from getcontext; a fresh one each run discards the old task's
    // saved registers.
    getcontext (&ctx->task);
    ctx->task.uc_stack.ss_sp = ctx->stack;
    ctx->task.uc_stack.ss_size = ctx->size;
    ctx->task.uc_link = nullptr;
    makecontext (&ctx->task, &PausableTask::entry, 0);
    return switchIn();
}

bool PausableTask::switchIn()
{
    // The outer task is restored on return, so a task run from inside another leaves runningTask
    // as it was.
    PausableTask* outer = detail::runningTask();
    detail::runningTask() = this;
    state = State::running;
    ctx->enterTask();
    detail::runningTask() = outer;
    // runWork sets idle when the work ends; pause sets paused, giving false.
    return state == State::idle;
}

void PausableTask::pause()
{
    // Has no effect outside this task's own work, and when not running.
    if (detail::runningTask() != this || state != State::running)
        return;
    state = State::paused;
    ctx->leaveTask (false);
}

bool waitForUser (int fd, int timeoutMs)
{
    PausableTask* task = PausableTask::current();
    // Abandoned work gets false at once, without polling.
    if (task != nullptr && task->isAbandoned())
        return false;
    pollfd pfd { fd, POLLIN, 0 };
    if (task == nullptr)
    {
        // Outside a task it blocks up to the time-out and answers true whether or not input came.
        poll (&pfd, 1, timeoutMs);
        return true;
    }
    // Nothing to read now: the host's thread goes on until the next resume.
    if (poll (&pfd, 1, 0) == 0)
        task->pause();
    // Checked again, since finish() may have abandoned the task while it was paused.
    return ! task->isAbandoned();
}

} // namespace sys
