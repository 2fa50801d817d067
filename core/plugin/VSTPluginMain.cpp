// The module's entry point: a VST 2.4 host calls VSTPluginMain (older hosts
// call it "main") with its callback and receives the effect record. The
// plug-in is assembled here, where the engine meets its editor and the
// desktop: the engine's dialogs are the desktop's, and the editor, made right
// after the engine, attaches itself so that hosts see an effect with an
// editor. The engine knows its editor only through EditorLink.

#include "core/editor/uEditor.h"
#include "core/engine/APlugin.h"
#include "gui/DesktopDialogs.h"

namespace
{
/// The effect the host gets: the engine with its editor. The editor goes
/// first when the host closes the effect (it closes a window still open).
class KelvorPlugin final : public kelvor::APlugin
{
public:
    KelvorPlugin (vst2::audioMasterCallback host, Options options) : APlugin (host, std::move (options)), editor (*this) {}

private:
    kelvor::uEditor editor;
};
} // namespace

extern "C"
{
__attribute__ ((visibility ("default"))) vst2::AEffect* VSTPluginMain (vst2::audioMasterCallback host);
__attribute__ ((visibility ("default"))) vst2::AEffect* main_plugin (vst2::audioMasterCallback host) __asm__ ("main");

vst2::AEffect* VSTPluginMain (vst2::audioMasterCallback host)
{
    if (host == nullptr || host (nullptr, vst2::audioMasterVersion, 0, 0, nullptr, 0.0f) == 0)
        return nullptr;
    try
    {
        kelvor::APlugin::Options options;
        options.dialogs = gui::makeDesktopDialogs();
        return (new KelvorPlugin (host, std::move (options)))->getAeffect();
    }
    catch (...)
    {
        return nullptr; // never let an exception cross into the host
    }
}

vst2::AEffect* main_plugin (vst2::audioMasterCallback host)
{
    return VSTPluginMain (host);
}
}
