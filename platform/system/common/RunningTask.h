#pragma once
// The task whose work runs on this thread (for each system's stack switching
// and the waits inside the work). Inside the system layer only.

namespace sys
{
class PausableTask;
namespace detail
{
    /// This thread's running task, or null: the one thing a wait deep inside
    /// a dialog needs to find, as a thread's current fiber is on Win32.
    PausableTask*& runningTask() noexcept;
} // namespace detail
} // namespace sys
