#pragma once
// sys::PausableTask: runs user-interface work that may have to wait for the
// user (a pop-up menu, a message box, a text input dialog, a file chooser)
// without holding the host's thread while it waits.
//
// The work runs on a stack of its own, on the calling thread. Where it would
// wait (sys::waitForUser), it pauses instead: run() or resume() returns to
// the host, which goes on with its own work and calls again later (the
// editor's idle); resume() then continues the work where it paused, on the
// same thread. Everything the work touches stays on that one thread, so no
// lock is needed and the code asking questions reads as if it waited (a
// dialog call returns its answer). Outside a task the same waits block, as
// any program's dialogs do (tests, command-line tools).
//
// The POSIX back end switches stacks with ucontext; a Win32 back end does the
// same with fibers (CreateFiber, SwitchToFiber).

#include <cstddef>
#include <functional>
#include <memory>

namespace sys
{
class PausableTask
{
public:
    explicit PausableTask (std::size_t stackBytes = 1024 * 1024);
    /// A task still paused is finished first (finish()).
    ~PausableTask();
    PausableTask (const PausableTask&) = delete;
    PausableTask& operator= (const PausableTask&) = delete;

    /// Runs `work` on the task's stack until it ends (true) or pauses
    /// (false). While the task is busy (paused, or `work` is called from
    /// inside it) the work runs at once on the caller's stack instead.
    bool run (std::function<void()> work);
    /// Continues paused work until it ends (true) or pauses again (false).
    /// True at once when nothing is paused.
    bool resume();
    bool isPaused() const noexcept;

    /// Ends paused work without waiting for anyone: every wait inside it
    /// from now on ends at once as if the user had cancelled (a dialog
    /// answers Cancel or No, a menu closes without a choice). Used when the
    /// window that asked is closed.
    void finish();
    /// Whether finish() is ending the work.
    bool isAbandoned() const noexcept { return abandoned; }

    /// The task whose work runs on this thread now, or null.
    static PausableTask* current() noexcept;
    /// From inside the work: gives the thread back to whoever ran or
    /// resumed the task; returns when it is resumed.
    void pause();

    struct Context;

private:
    bool switchIn();
    static void entry();
    /// Runs the work on the task's own stack and marks the task idle; nothing
    /// unwinds past it.
    void runWork() noexcept;

    std::unique_ptr<Context> ctx;
    std::function<void()> work;
    enum class State
    {
        idle,
        running,
        paused
    };
    State state = State::idle;
    bool abandoned = false;
};

#ifdef _WIN32
/// Waits until the thread's message queue has input or `timeoutMs` passes,
/// on behalf of code that waits for the user, and hands what came to the
/// windows it is for. Inside a task that is not abandoned it pauses the task
/// once instead: the host's own message loop delivers our windows' messages
/// meanwhile, and the caller looks at what they changed when it is resumed.
/// Answers false when the wait is abandoned: the caller gives up as if the
/// user had cancelled.
bool waitForUser (int timeoutMs);
#else
/// Waits until `fd` has input or `timeoutMs` passes, on behalf of code that
/// waits for the user. Inside a task that is not abandoned it pauses the
/// task once instead (the host's thread goes on; the caller looks again
/// when it is resumed). Answers false when the wait is abandoned: the caller
/// gives up as if the user had cancelled.
bool waitForUser (int fd, int timeoutMs);
#endif
/// Whether code running now must not wait for the user (an abandoned task).
bool userWaitAbandoned() noexcept;
} // namespace sys
