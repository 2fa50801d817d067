// The module's entry point: a VST 2.4 host calls VSTPluginMain (older hosts
// call it "main") with its callback and receives the effect record. The
// plug-in is assembled here, where the engine meets its editor and the
// desktop: the engine's dialogs are the desktop's, and the editor, made right
// after the engine, attaches itself so that hosts see an effect with an
// editor. The engine knows its editor only through EditorLink.
//
// A build without the editor (Windows, until the view toolkit has its Win32
// back end) makes the engine alone: hosts see an effect without an editor
// (no effFlagsHasEditor; effEditOpen answers 0), and the engine's messages go
// to standard error.

#include "core/engine/APlugin.h"
#if KELVOR_WITH_EDITOR
#include "core/editor/uEditor.h"
#include "gui/DesktopDialogs.h"
#endif

// KELVOR.so marks its exports here (the rest is hidden); KELVOR.dll lists
// them in KELVOR.def.
#ifdef _WIN32
#define KELVOR_EXPORT
#else
#define KELVOR_EXPORT __attribute__ ((visibility ("default")))
#endif

namespace
{
#if KELVOR_WITH_EDITOR
/// The effect the host gets: the engine with its editor. The editor goes
/// first when the host closes the effect (it closes a window still open).
class KelvorPlugin final : public kelvor::APlugin
{
public:
    KelvorPlugin (vst2::audioMasterCallback host, Options options) : APlugin (host, std::move (options)), editor (*this) {}

private:
    kelvor::uEditor editor;
};

kelvor::APlugin* makePlugin (vst2::audioMasterCallback host)
{
    kelvor::APlugin::Options options;
    options.dialogs = gui::makeDesktopDialogs();
    return new KelvorPlugin (host, std::move (options));
}
#else
kelvor::APlugin* makePlugin (vst2::audioMasterCallback host) { return new kelvor::APlugin (host, {}); }
#endif
} // namespace

extern "C"
{
KELVOR_EXPORT vst2::AEffect* VSTPluginMain (vst2::audioMasterCallback host);

vst2::AEffect* VSTPluginMain (vst2::audioMasterCallback host)
{
    if (host == nullptr || host (nullptr, vst2::audioMasterVersion, 0, 0, nullptr, 0.0f) == 0)
        return nullptr;
    try
    {
        return makePlugin (host)->getAeffect();
    }
    catch (...)
    {
        return nullptr; // never let an exception cross into the host
    }
}

#ifndef _WIN32
KELVOR_EXPORT vst2::AEffect* main_plugin (vst2::audioMasterCallback host) __asm__ ("main");

vst2::AEffect* main_plugin (vst2::audioMasterCallback host)
{
    return VSTPluginMain (host);
}
#endif
}
