#pragma once
// The gallery's screens: KELVOR's real editor on an engine of its own. The
// engine keeps its settings in a temporary folder (the user's are never read
// or written) and starts with the library given, and a test signal runs
// through it so that the meters and the pan display show something.

#include "core/editor/uEditor.h"
#include "core/engine/APlugin.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace gallery
{
class EditorPage
{
public:
    /// `dialogs`: the engine's dialogs (null: none that block, messages go to standard error).
    EditorPage (int scaleIndex, const std::string& library, kelvor::uEditor::WindowMaker makeWindow,
                std::unique_ptr<sys::Dialogs> dialogs = nullptr);
    ~EditorPage();
    EditorPage (const EditorPage&) = delete;
    EditorPage& operator= (const EditorPage&) = delete;

    kelvor::uEditor& editor() { return *editorObject; }
    kelvor::APlugin& engine() { return *engineObject; }

    /// Runs `samples` of the test signal through the engine, in blocks.
    void runAudio (int samples);
    /// One idle call, 40 ms after the last on the editor's clock.
    void idle();

private:
    std::filesystem::path settingsDir;
    std::unique_ptr<kelvor::APlugin> engineObject;
    std::unique_ptr<kelvor::uEditor> editorObject;
    std::uint32_t clockMs = 1000;
    double phase = 0.0;
};
} // namespace gallery
