#include "EditorRig.h"

#include "core/settings/SettingsNames.h"

namespace editortest
{
EditorRig::EditorRig (int scaleIndex, bool openNow, const std::function<void (kelvor::SettingsStore&)>& prepare,
                      sys::FetchOptions updateFetch)
    : engine (prepare)
{
    engine.settings().setScreenSize (scaleIndex);
    kelvor::uEditor::Options options;
    options.clock = [this] { return clockMs; };
    options.makeWindow = [this] (gui::Frame& frame, void*, std::string*) {
        auto w = std::make_unique<gui::OffscreenWindow> (frame);
        window = w.get();
        return w;
    };
    options.openOnDesktop = [this] (const std::string& target) {
        if (desktopOpens)
            openedOnDesktop.push_back (target);
        return desktopOpens;
    };
    options.updateFetch = std::move (updateFetch);
    editor = std::make_unique<kelvor::uEditor> (engine.fx(), std::move (options));
    // What the engine said when it started (no library) is not the editor's:
    // neither what it showed nor what waits for the first idle.
    dialogs().clearLog();
    engine->presetLibrary().takePendingMessages();
    if (openNow)
        open();
}

EditorRig::~EditorRig()
{
    editor.reset();
}

void EditorRig::open()
{
    static int parent = 0; // any non-null parent: the offscreen window ignores it
    editor->open (&parent);
    window->render();
}

void EditorRig::idle (std::uint32_t ms)
{
    clockMs += ms;
    editor->idle();
}

void EditorRig::choose (const gui::View& menu, const std::vector<std::string>& path)
{
    std::vector<gui::OffscreenWindow::MenuStep> steps;
    for (const std::string& entry : path)
        steps.push_back (gui::OffscreenWindow::MenuStep::chooseText (entry));
    window->queueMenuSteps (std::move (steps));
    click (menu);
}

void EditorRig::play()
{
    // The editor refresh comes at the audio path's 16384-sample mark.
    constexpr int kRefreshMark = 16384;
    auto& library = fx().presetLibrary();
    library.waitUntilIdle (std::chrono::seconds (10));
    engine.process (256);
    library.waitUntilIdle (std::chrono::seconds (10));
    engine.process (kRefreshMark);
    idle();
}

void EditorRig::hover (const gui::View& v)
{
    window->mouseMove (centreOf (v));
    idle();
}
} // namespace editortest

namespace editortest
{
std::vector<std::string> EditorRig::rightClickChoose (const gui::View& v, const std::string& entry)
{
    window->queueMenuSteps ({ gui::OffscreenWindow::MenuStep::chooseText (entry) });
    window->click (centreOf (v), gui::mouse::right);
    return window->lastPopupEntries();
}
} // namespace editortest
