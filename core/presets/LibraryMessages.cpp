/*
 * Routes the library's messages away from dialogs on threads where nobody may wait for an answer.
 * LibraryDialogs sends OK-only messages from the worker to post and from the constructing thread
 * to holdForEditor. It answers questions with sys::unanswered and choosers with an empty string.
 * LibraryMessages queues the texts under one mutex for takeAll, or writes them through the
 * headless dialogs, always outside the lock.
 */
#include "core/presets/LibraryMessages.h"

#include <iterator>
#include <utility>

namespace kelvor
{
void LibraryMessages::report (const std::vector<std::string>& texts)
{
    sys::HeadlessDialogs standardError;
    for (const std::string& text : texts)
        standardError.messageBox (text, sys::Buttons::ok);
}

void LibraryMessages::post (std::string text)
{
    {
        std::lock_guard lock (mutex);
        if (open && pending.size() < kMaxPending)
        {
            pending.push_back (std::move (text));
            return;
        }
    }
    // Reached with the editor closed or the queue full (kMaxPending); reporting happens after the
    // lock is released.
    report ({ text });
}

void LibraryMessages::holdForEditor (std::string text)
{
    // Reported first, so a message that does not fit in held is still written.
    report ({ text });
    std::lock_guard lock (mutex);
    if (held.size() < kMaxPending)
        held.push_back (std::move (text));
}

std::vector<std::string> LibraryMessages::takeAll()
{
    std::lock_guard lock (mutex);
    // Held construction messages come before the ones posted later.
    std::vector<std::string> all = std::exchange (held, {});
    all.insert (all.end(), std::make_move_iterator (pending.begin()), std::make_move_iterator (pending.end()));
    pending.clear();
    return all;
}

void LibraryMessages::setEditorOpen (bool isOpen)
{
    std::vector<std::string> untaken;
    {
        std::lock_guard lock (mutex);
        open = isOpen;
        if (! open)
            untaken = std::exchange (pending, {});
    }
    // Only pending is flushed on close; held messages stay for the next editor.
    report (untaken);
}

bool LibraryMessages::editorOpen() const
{
    std::lock_guard lock (mutex);
    return open;
}

// Only pending is reported, since held messages were written when they came in.
LibraryMessages::~LibraryMessages() { report (pending); }

sys::Answer LibraryDialogs::messageBox (const std::string& text, sys::Buttons buttons)
{
    if (! quiet())
        return user.messageBox (text, buttons);
    // A question nobody can answer now stops what it guards; what failed
    // because of that is reported by the message that follows.
    if (buttons == sys::Buttons::ok)
    {
        // A thread that is both the starting thread and the worker holds rather than posts.
        if (starting())
            messages.holdForEditor (text);
        else
            messages.post (text);
    }
    return sys::unanswered (buttons);
}

std::string LibraryDialogs::textInput (const std::string& caption, const std::string& label, const std::string& initial)
{
    return quiet() ? std::string() : user.textInput (caption, label, initial);
}

std::string LibraryDialogs::openFile (const std::string& title, const sys::FileFilter& filter, const std::string& defaultExtension,
                                      const std::string& startFolder)
{
    return quiet() ? std::string() : user.openFile (title, filter, defaultExtension, startFolder);
}

std::string LibraryDialogs::saveFile (const std::string& title, const sys::FileFilter& filter, const std::string& defaultExtension,
                                      const std::string& startFolder, const std::string& initialName, bool confirmOverwrite)
{
    return quiet() ? std::string() : user.saveFile (title, filter, defaultExtension, startFolder, initialName, confirmOverwrite);
}

std::string LibraryDialogs::chooseFolder (const std::string& title, const std::string& startFolder)
{
    return quiet() ? std::string() : user.chooseFolder (title, startFolder);
}
} // namespace kelvor
