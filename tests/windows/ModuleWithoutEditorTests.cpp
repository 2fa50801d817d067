// KELVOR.dll while the view toolkit has no Win32 back end: the engine alone.
// A host must see an effect without an editor, and asking for the editor
// anyway answers "no" without crashing; the audio keeps running.

#include "host/Host.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <vector>

TEST (ModuleWithoutEditor, SaysItHasNoEditorAndRefusesToOpenOne)
{
    host::Module module (KELVOR_SO_PATH);
    host::Host h;
    auto plugin = h.instantiate (module);
    ASSERT_NE (plugin, nullptr);
    EXPECT_FALSE (plugin->effect()->flags & vst2::effFlagsHasEditor);

    vst2::ERect* rect = nullptr;
    EXPECT_EQ (plugin->dispatch (vst2::effEditGetRect, 0, 0, &rect), 0);
    // A real window as the parent a host would pass.
    HWND parent = CreateWindowExW (0, L"STATIC", L"host", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ (plugin->dispatch (vst2::effEditOpen, 0, 0, parent), 0);
    EXPECT_EQ (plugin->dispatch (vst2::effEditIdle), 0);
    EXPECT_EQ (plugin->dispatch (vst2::effEditClose), 0);
    if (parent != nullptr)
        DestroyWindow (parent);

    plugin->start (44100.0f, 512);
    std::vector<float> inL (512, 0.25f), inR (512, -0.25f), outL (512), outR (512);
    float* ins[] = { inL.data(), inR.data() };
    float* outs[] = { outL.data(), outR.data() };
    plugin->processReplacing (ins, outs, 512);
    EXPECT_NE (outL[511], 0.0f);
}
