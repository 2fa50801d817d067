// The Windows form of sys::PausableTask (fibers) and the drawn dialogs in
// Win32 windows: work that waits for the user pauses instead of holding the
// host's thread, the host's own message loop delivers the dialog's messages
// meanwhile, the answer arrives at the next resume, and closing the window
// that asked cancels the question.

#include "gui/win32/Win32Dialogs.h"
#include "sys/PausableTask.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

namespace
{
/// What a host's message loop does between two idle calls.
void hostLoopTurn()
{
    MSG msg;
    while (PeekMessageW (&msg, nullptr, 0, 0, PM_REMOVE))
    {
        TranslateMessage (&msg);
        DispatchMessageW (&msg);
    }
}

HWND dialogWindow()
{
    return FindWindowW (gui::Win32Dialogs::windowClass, nullptr);
}
} // namespace

TEST (PausableTask, WaitingWorkPausesAndGoesOnWhereItPausedOnTheSameThread)
{
    sys::PausableTask task;
    bool answered = false;
    int waits = 0;
    DWORD workThread = 0;
    auto work = [&] {
        while (! answered)
        {
            ASSERT_TRUE (sys::waitForUser (200));
            ++waits;
        }
        workThread = GetCurrentThreadId();
    };
    EXPECT_FALSE (task.run (work)) << "no answer yet: the caller has its thread back";
    EXPECT_TRUE (task.isPaused());
    EXPECT_EQ (sys::PausableTask::current(), nullptr);
    EXPECT_FALSE (task.resume());
    answered = true;
    EXPECT_TRUE (task.resume());
    EXPECT_FALSE (task.isPaused());
    EXPECT_EQ (waits, 2);
    EXPECT_EQ (workThread, GetCurrentThreadId());
    EXPECT_FALSE (IsThreadAFiber()) << "the caller's thread is a plain thread again between switches";

    // The task runs the next work as well; work that never waits ends in run().
    int runs = 0;
    EXPECT_TRUE (task.run ([&] { ++runs; }));
    EXPECT_EQ (runs, 1);
}

TEST (PausableTask, FinishEndsEveryWaitAsCancelledAndABusyTaskRunsWorkInPlace)
{
    std::vector<bool> waits;
    {
        sys::PausableTask task;
        EXPECT_FALSE (task.run ([&] {
            waits.push_back (sys::waitForUser (200));
            waits.push_back (sys::waitForUser (200));
            waits.push_back (sys::userWaitAbandoned());
        }));
        int inner = 0;
        EXPECT_TRUE (task.run ([&] { ++inner; })) << "while paused, other work runs on the caller's stack";
        EXPECT_EQ (inner, 1);
        task.finish();
        EXPECT_FALSE (task.isPaused());
    }
    EXPECT_EQ (waits, (std::vector<bool> { false, false, true }));

    bool ended = false;
    {
        sys::PausableTask task;
        task.run ([&] {
            sys::waitForUser (200);
            ended = true;
        });
        EXPECT_FALSE (ended);
    }
    EXPECT_TRUE (ended) << "a task destroyed while paused finishes its work first";

    sys::PausableTask throwing;
    EXPECT_TRUE (throwing.run ([] { throw std::runtime_error ("lost"); }));
}

// The dialog draws its text before anything else of cairo ran in this
// program: the case also shows that a font is made without a surface first.
TEST (Win32Dialogs, AQuestionInATaskLeavesTheHostsLoopRunningAndTakesItsAnswerFromTheWindow)
{
    gui::Win32Dialogs dialogs;
    sys::PausableTask task;
    sys::Answer answer = sys::Answer::ok;
    EXPECT_FALSE (task.run ([&] { answer = dialogs.messageBox ("Delete the preset?", sys::Buttons::yesNo); }));
    const HWND box = dialogWindow();
    if (box == nullptr)
    {
        task.finish();
        GTEST_SKIP() << "no window can be shown here (no display)";
    }
    EXPECT_TRUE (IsWindowVisible (box));
    // Return answers the preselected second button.
    PostMessageW (box, WM_KEYDOWN, VK_RETURN, 0);
    for (int turn = 0; turn < 20 && task.isPaused(); ++turn)
    {
        hostLoopTurn();
        task.resume();
    }
    EXPECT_FALSE (task.isPaused());
    EXPECT_EQ (answer, sys::Answer::no);
    EXPECT_EQ (dialogWindow(), nullptr) << "the box is gone";

    // A typed text, and the window that asked closing while it waits: Cancel.
    std::string text = "unset";
    EXPECT_FALSE (task.run ([&] { text = dialogs.textInput ("Rename Preset", "New name:", "Old"); }));
    const HWND input = dialogWindow();
    ASSERT_NE (input, nullptr);
    for (wchar_t c : std::wstring (L"\u00e9X"))
        PostMessageW (input, WM_CHAR, c, 0);
    hostLoopTurn();
    task.resume();
    EXPECT_TRUE (task.isPaused());
    task.finish();
    EXPECT_EQ (text, "");
    EXPECT_EQ (dialogWindow(), nullptr);

    // The same typed text, then Return: the text replaces the selected initial one.
    EXPECT_FALSE (task.run ([&] { text = dialogs.textInput ("Rename Preset", "New name:", "Old"); }));
    const HWND again = dialogWindow();
    ASSERT_NE (again, nullptr);
    for (wchar_t c : std::wstring (L"\u00e9X"))
        PostMessageW (again, WM_CHAR, c, 0);
    PostMessageW (again, WM_KEYDOWN, VK_RETURN, 0);
    for (int turn = 0; turn < 20 && task.isPaused(); ++turn)
    {
        hostLoopTurn();
        task.resume();
    }
    EXPECT_EQ (text, "\xc3\xa9X");
}
