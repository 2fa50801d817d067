#pragma once
// Messages of the library's worker thread, and the dialogs the library's
// code talks to.
//
// The worker carries out loads that MIDI and the editor requested; when a
// file cannot be read it has something to tell the user, but it must never
// show a dialog itself: it holds the library's lock, and a modal box would
// make every thread that needs the library wait until a person answers.
// Instead it posts the text to LibraryMessages. With an editor window open,
// the messages wait there until the user-interface thread takes them (the
// editor's idle) and shows them; with none open they go to standard error at
// once, as the headless dialogs report theirs.
//
// The plug-in's construction must not show a dialog either: a host that
// scans plug-ins or loads a session would wait for a person. Its messages go
// to standard error at once and are also kept until the editor's window
// first opens, which shows them.

#include "sys/Dialogs.h"

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kelvor
{
class LibraryMessages
{
public:
    /// Messages kept for the editor at most; further ones go to standard error.
    static constexpr size_t kMaxPending = 64;

    /// Any thread; never blocks on a person.
    void post (std::string text);
    /// A message of the plug-in's construction: standard error now, and kept
    /// for the editor (at most kMaxPending) until it takes them.
    void holdForEditor (std::string text);
    /// The messages posted since the last call, oldest first (user-interface thread).
    std::vector<std::string> takeAll();
    /// Whether an editor window is open to show messages (default: none).
    /// Closing sends the messages nobody took to standard error.
    void setEditorOpen (bool open);
    bool editorOpen() const;

    /// What was never taken goes to standard error.
    ~LibraryMessages();

private:
    static void report (const std::vector<std::string>& texts);

    mutable std::mutex mutex;
    std::vector<std::string> held; ///< construction messages, already on standard error
    std::vector<std::string> pending;
    bool open = false;
};

/// The dialogs of the library: the user's dialogs on every thread but the
/// worker's and, while the library starts up, the constructing thread's. On
/// the worker's thread a message is posted to LibraryMessages, on the
/// constructing thread it is held for the editor; on both a question is
/// answered No (and not shown) and a chooser Cancel, so neither waits for a
/// person.
class LibraryDialogs final : public sys::Dialogs
{
public:
    LibraryDialogs (sys::Dialogs& user, LibraryMessages& messages) : user (user), messages (messages) {}

    /// The thread whose messages are posted instead of shown.
    void setWorker (std::thread::id id) noexcept { worker.store (id, std::memory_order_release); }
    /// The thread whose messages are held for the editor (none: a default id).
    void setStartingThread (std::thread::id id) noexcept { startingThread.store (id, std::memory_order_release); }

    sys::Answer messageBox (const std::string& text, sys::Buttons buttons) override;
    std::string textInput (const std::string& caption, const std::string& label, const std::string& initial) override;
    std::string openFile (const std::string& title, const sys::FileFilter& filter, const std::string& defaultExtension,
                          const std::string& startFolder) override;
    std::string saveFile (const std::string& title, const sys::FileFilter& filter, const std::string& defaultExtension,
                          const std::string& startFolder, const std::string& initialName, bool confirmOverwrite) override;
    std::string chooseFolder (const std::string& title, const std::string& startFolder) override;

private:
    bool onWorker() const noexcept { return worker.load (std::memory_order_acquire) == std::this_thread::get_id(); }
    bool starting() const noexcept { return startingThread.load (std::memory_order_acquire) == std::this_thread::get_id(); }
    /// No dialog may be shown on this thread now.
    bool quiet() const noexcept { return onWorker() || starting(); }

    sys::Dialogs& user;
    LibraryMessages& messages;
    std::atomic<std::thread::id> worker {};
    std::atomic<std::thread::id> startingThread {};
};
} // namespace kelvor
