// The module's entry point: a VST 2.4 host calls VSTPluginMain (older hosts
// call it "main") with its callback and receives the effect record. The
// plug-in is assembled here, where the engine meets the desktop: its dialogs
// are the desktop's.

#include "core/engine/APlugin.h"
#include "gui/DesktopDialogs.h"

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
        return (new kelvor::APlugin (host, std::move (options)))->getAeffect();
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
