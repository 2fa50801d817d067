#pragma once
// An APlugin constructed in the test process with a recording host callback,
// scripted dialogs and settings in a temporary folder.

#include "TempDir.h"
#include "core/engine/APlugin.h"

#include <memory>
#include <vector>

namespace enginetest
{
struct HostCall
{
    int opcode;
    int index;
    float opt;
};

/// Recorded host callbacks of the plug-in under test (single-threaded tests).
std::vector<HostCall>& hostCalls();
vst2::VstIntPtr VSTCALLBACK recordingHost (vst2::AEffect*, vst2::VstInt32 opcode, vst2::VstInt32 index, vst2::VstIntPtr,
                                           void* ptr, float opt);

class Engine
{
public:
    Engine();
    kelvor::APlugin& operator*() { return *plugin; }
    kelvor::APlugin* operator->() { return plugin.get(); }
    sys::ScriptedDialogs& dialogs() { return *scripted; }

private:
    testsupport::TempDir dir;
    sys::ScriptedDialogs* scripted = nullptr;
    std::unique_ptr<kelvor::APlugin> plugin;
};
} // namespace enginetest
