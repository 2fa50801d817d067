/*
 * Two dialog back ends without windows. HeadlessDialogs writes each question to standard error and
 * answers at once with no choice. ScriptedDialogs logs each question and answers it from queues
 * that answer() and answerText() fill. When waits is set, a question that finds its queue empty
 * waits through waitForUser. Inside a PausableTask that wait pauses the task, so answers can be
 * queued while the question is pending. On POSIX each new answer writes a byte to a pipe to wake
 * the question.
 */
#include "sys/Dialogs.h"

#include "sys/PausableTask.h"

#include <cstdio>
#include <utility>
#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

namespace sys
{
namespace
{
// Flushed at once so the line shows even if the process ends right after.
void report (const char* what, const std::string& text)
{
    std::fprintf (stderr, "KELVOR: %s: %s\n", what, text.c_str());
    std::fflush (stderr);
}
} // namespace

Answer HeadlessDialogs::messageBox (const std::string& text, Buttons buttons)
{
    report ("message", text);
    // Same result a scripted box gives when no answer is queued.
    return unanswered (buttons);
}

std::string HeadlessDialogs::textInput (const std::string& caption, const std::string& label, const std::string&)
{
    report ("no display for the dialog", caption + " - " + label);
    // Empty, as ScriptedDialogs returns when no text is queued.
    return {};
}

std::string HeadlessDialogs::openFile (const std::string& title, const FileFilter&, const std::string&, const std::string&)
{
    report ("no display for the dialog", title);
    return {};
}

std::string HeadlessDialogs::saveFile (const std::string& title, const FileFilter&, const std::string&, const std::string&,
                                       const std::string&, bool)
{
    report ("no display for the dialog", title);
    return {};
}

std::string HeadlessDialogs::chooseFolder (const std::string& title, const std::string&)
{
    report ("no display for the dialog", title);
    return {};
}

#ifdef _WIN32
// On Windows a waiting question looks at its queue after each wait on the
// thread's messages (the answers come from the same thread): no pipe.
ScriptedDialogs::ScriptedDialogs() = default;
ScriptedDialogs::~ScriptedDialogs() = default;
#else
ScriptedDialogs::ScriptedDialogs()
{
    // Both ends are non-blocking, so answerGiven never blocks on a full pipe and awaitAnswer can
    // drain it. On failure both ends are -1: answerGiven then writes nothing and awaitAnswer does
    // not wait.
    if (::pipe2 (wake, O_CLOEXEC | O_NONBLOCK) != 0)
        wake[0] = wake[1] = -1;
}

ScriptedDialogs::~ScriptedDialogs()
{
    // Only ends that were opened are closed.
    for (int fd : wake)
        if (fd >= 0) ::close (fd);
}
#endif

// Swapping every member, the pipe ends included, hands our old descriptors to `other`, whose
// destructor closes them; no descriptor ends up owned by two objects.
ScriptedDialogs& ScriptedDialogs::operator= (ScriptedDialogs&& other) noexcept
{
    std::swap (answers, other.answers);
    std::swap (texts, other.texts);
    std::swap (log, other.log);
    std::swap (waits, other.waits);
    std::swap (waitingNow, other.waitingNow);
    std::swap (wake, other.wake);
    return *this;
}

void ScriptedDialogs::answer (Answer a)
{
    answers.push_back (a);
    // Wakes a question that may be waiting in awaitAnswer.
    answerGiven();
}

void ScriptedDialogs::answerText (std::string t)
{
    texts.push_back (std::move (t));
    answerGiven();
}

void ScriptedDialogs::answerGiven()
{
#ifndef _WIN32
    // A full pipe already wakes the question: a lost byte does not matter.
    if (wake[1] >= 0 && ::write (wake[1], "!", 1) < 0)
        return;
#endif
}

template <typename Queue>
void ScriptedDialogs::awaitAnswer (const Queue& queue)
{
    // Without waits a question answers only from what is already queued.
    if (! waits)
        return;
    // Set only for the duration of the wait below.
    waitingNow = true;
#ifdef _WIN32
    // Each round waits up to 50 ms on the thread's messages, or pauses the task once. It stops
    // when an answer is queued or the wait is abandoned (false).
    while (queue.empty() && waitForUser (50))
    {
    }
#else
    // Waits on the pipe's read end until an answer is queued or the wait is abandoned. Inside a
    // task each round pauses once, and the queue is checked again on resume.
    while (wake[0] >= 0 && queue.empty() && waitForUser (wake[0], 50))
    {
        char drained[16];
        // Drains every wake byte, so stale bytes do not end the next poll at once; the read
        // returns -1 when the pipe is empty.
        while (::read (wake[0], drained, sizeof (drained)) > 0) {}
    }
#endif
    waitingNow = false;
}

std::vector<std::string> ScriptedDialogs::messages() const
{
    // Only message boxes, in the order they were asked.
    std::vector<std::string> out;
    for (const auto& s : log)
        if (s.kind == "message")
            out.push_back (s.text);
    return out;
}

Answer ScriptedDialogs::messageBox (const std::string& text, Buttons buttons)
{
    log.push_back ({ "message", text, {}, {}, buttons });
    // A plain OK box neither waits nor takes a queued answer, so queued answers stay for later
    // questions.
    if (buttons != Buttons::ok)
        awaitAnswer (answers);
    if (buttons == Buttons::ok || answers.empty())
        return unanswered (buttons); // a plain OK box has only one answer
    // Answers are used first in, first out.
    const Answer a = answers.front();
    answers.pop_front();
    return a;
}

// Shared by the text, open, save and folder questions: they take texts from one queue in order,
// and get empty when none arrived.
std::string ScriptedDialogs::nextText()
{
    awaitAnswer (texts);
    if (texts.empty())
        return {};
    std::string t = std::move (texts.front());
    texts.pop_front();
    return t;
}

std::string ScriptedDialogs::textInput (const std::string& caption, const std::string& label, const std::string& initial)
{
    // Entries record kind, caption or title, then label or start folder, then initial text or
    // name.
    log.push_back ({ "text", caption, label, initial, Buttons::okCancel });
    return nextText();
}

std::string ScriptedDialogs::openFile (const std::string& title, const FileFilter&, const std::string&, const std::string& start)
{
    log.push_back ({ "open", title, start, {}, Buttons::okCancel });
    return nextText();
}

std::string ScriptedDialogs::saveFile (const std::string& title, const FileFilter&, const std::string&, const std::string& start,
                                       const std::string& initialName, bool)
{
    log.push_back ({ "save", title, start, initialName, Buttons::okCancel });
    return nextText();
}

std::string ScriptedDialogs::chooseFolder (const std::string& title, const std::string& start)
{
    log.push_back ({ "folder", title, start, {}, Buttons::okCancel });
    return nextText();
}
} // namespace sys
