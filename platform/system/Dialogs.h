#pragma once
// The modal dialogs KELVOR shows to the user: message boxes, the one-line text
// input dialog, file and folder choosers. One interface; the plug-in uses the
// desktop implementation, tests use ScriptedDialogs.

#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace sys
{
/// Button sets of a message box. The second button is preselected.
enum class Buttons
{
    ok,
    okCancel,
    yesNo
};

enum class Answer
{
    ok,
    cancel,
    yes,
    no
};

/// Only Yes or OK lets a question go on.
inline bool continues (Answer a) noexcept { return a == Answer::ok || a == Answer::yes; }

/// The answer of a box nobody answers: OK for a plain message, otherwise the
/// answer that stops (Cancel, No).
inline Answer unanswered (Buttons buttons) noexcept
{
    switch (buttons)
    {
        case Buttons::ok: return Answer::ok;
        case Buttons::okCancel: return Answer::cancel;
        case Buttons::yesNo: return Answer::no;
    }
    return Answer::cancel;
}

struct FileFilter
{
    std::string label;    ///< shown to the user, e.g. "*.fxp"
    std::string pattern;  ///< matched, e.g. "*.fxp"
};

class Dialogs
{
public:
    virtual ~Dialogs() = default;

    /// Modal message box with an empty caption.
    virtual Answer messageBox (const std::string& text, Buttons buttons) = 0;

    /// The text input dialog: caption, one-line label, an edit field of up to
    /// 511 characters pre-filled with `initial`. Empty text means Cancel.
    virtual std::string textInput (const std::string& caption, const std::string& label, const std::string& initial) = 0;

    /// Open-file chooser; empty text means Cancel. The chosen file must exist.
    virtual std::string openFile (const std::string& title, const FileFilter& filter, const std::string& defaultExtension,
                                  const std::string& startFolder) = 0;

    /// Save-file chooser; empty text means Cancel.
    virtual std::string saveFile (const std::string& title, const FileFilter& filter, const std::string& defaultExtension,
                                  const std::string& startFolder, const std::string& initialName, bool confirmOverwrite) = 0;

    /// Folder chooser; empty text means Cancel.
    virtual std::string chooseFolder (const std::string& title, const std::string& startFolder) = 0;
};

/// Never blocks: writes every message to the standard error stream and
/// answers Cancel, No or empty text. Used where no display exists.
class HeadlessDialogs final : public Dialogs
{
public:
    Answer messageBox (const std::string& text, Buttons buttons) override;
    std::string textInput (const std::string& caption, const std::string& label, const std::string& initial) override;
    std::string openFile (const std::string& title, const FileFilter&, const std::string&, const std::string&) override;
    std::string saveFile (const std::string& title, const FileFilter&, const std::string&, const std::string&,
                          const std::string&, bool) override;
    std::string chooseFolder (const std::string& title, const std::string&) override;
};

/// Test double: answers from a queue the test fills and records every dialog
/// it was asked to show. With the queue empty it answers like Cancel.
class ScriptedDialogs final : public Dialogs
{
public:
    struct Shown
    {
        std::string kind;   ///< "message", "text", "open", "save", "folder"
        std::string text;   ///< message text, or caption / title
        std::string label;  ///< text input label, or start folder
        std::string initial;///< text input initial text, or initial file name
        Buttons buttons = Buttons::ok;
    };

    ScriptedDialogs();
    ~ScriptedDialogs() override;
    ScriptedDialogs (const ScriptedDialogs&) = delete;
    /// A fresh test double in place of this one (the answers, the log and the pipe go with it).
    ScriptedDialogs& operator= (ScriptedDialogs&& other) noexcept;

    void answer (Answer a);
    void answerText (std::string t);
    /// On: a question with no answer queued waits for one, as a person
    /// answers (sys::waitForUser: inside a PausableTask the task pauses),
    /// and a wait that is abandoned answers like Cancel. Off (the default):
    /// such a question is answered like Cancel at once.
    void waitForAnswers (bool on) { waits = on; }
    /// A question waits for its answer now.
    bool isWaiting() const noexcept { return waitingNow; }

    const std::vector<Shown>& shown() const noexcept { return log; }
    /// Texts of the message boxes shown so far, in order.
    std::vector<std::string> messages() const;
    void clearLog() { log.clear(); }

    Answer messageBox (const std::string& text, Buttons buttons) override;
    std::string textInput (const std::string& caption, const std::string& label, const std::string& initial) override;
    std::string openFile (const std::string& title, const FileFilter&, const std::string&, const std::string& start) override;
    std::string saveFile (const std::string& title, const FileFilter&, const std::string&, const std::string& start,
                          const std::string& initialName, bool) override;
    std::string chooseFolder (const std::string& title, const std::string& start) override;

private:
    std::string nextText();
    void answerGiven();
    /// With waiting on: until `queue` holds an answer or the wait is abandoned.
    template <typename Queue>
    void awaitAnswer (const Queue& queue);

    std::deque<Answer> answers;
    std::deque<std::string> texts;
    std::vector<Shown> log;
    bool waits = false;
    bool waitingNow = false;
    int wake[2] = { -1, -1 }; // a byte per answer given: what a waiting question looks at
};
} // namespace sys
