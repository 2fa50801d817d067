/*
 * Builds a gallery page around a real engine and editor. The constructor makes a private settings
 * folder, stores the library folder and screen size in it, then creates the engine with a minimal
 * host callback and the editor with a clock the page controls. runAudio feeds a generated stereo
 * sine through the engine in fixed blocks, and idle advances that clock by 40 ms before the
 * editor's idle. The destructor removes editor, engine and folder in that order.
 */
#include "EditorPage.h"

#include "core/settings/SettingsNames.h"
#include "core/settings/SettingsStore.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace gallery
{
namespace
{
vst2::VstTimeInfo timeInfo {};

// Only version, vendor and product strings and time are answered; any other opcode gets 0.
vst2::VstIntPtr VSTCALLBACK galleryHost (vst2::AEffect*, vst2::VstInt32 opcode, vst2::VstInt32, vst2::VstIntPtr, void* ptr, float)
{
    switch (opcode)
    {
        case vst2::audioMasterVersion: return 2400;
        case vst2::audioMasterGetVendorString:
        case vst2::audioMasterGetProductString: std::strcpy (static_cast<char*> (ptr), "kelvor-gallery"); return 1;
        case vst2::audioMasterGetTime: return reinterpret_cast<vst2::VstIntPtr> (&timeInfo);
        default: return 0;
    }
}

std::filesystem::path makeTemporaryFolder()
{
    // mkdtemp replaces the XXXXXX in place through data() and creates the folder; on failure the
    // constructor throws before anything else is built.
    std::string pattern = (std::filesystem::temp_directory_path() / "kelvor-gallery-XXXXXX").string();
    if (mkdtemp (pattern.data()) == nullptr)
        throw std::runtime_error ("cannot make a temporary folder");
    return pattern;
}
} // namespace

EditorPage::EditorPage (int scaleIndex, const std::string& library, kelvor::uEditor::WindowMaker makeWindow,
                        std::unique_ptr<sys::Dialogs> dialogs)
    : settingsDir (makeTemporaryFolder())
{
    timeInfo.sampleRate = 44100.0;
    timeInfo.tempo = 120.0;
    timeInfo.flags = vst2::kVstTempoValid | vst2::kVstTransportPlaying;
    {
        kelvor::SettingsStore settings (settingsDir);
        settings.writeText (kelvor::settings::kBankFolderDir, library);
        settings.setScreenSize (scaleIndex);
    }
    kelvor::APlugin::Options options;
    options.configDir = settingsDir;
    options.dialogs = std::move (dialogs);
    engineObject = std::make_unique<kelvor::APlugin> (&galleryHost, std::move (options));
    engineObject->setSampleRate (44100.0f);
    kelvor::uEditor::Options editorOptions;
    // The editor reads the page's clockMs, which only idle() moves; the lambda keeps this, so the
    // editor must go before the page does.
    editorOptions.clock = [this] { return clockMs; };
    editorOptions.makeWindow = std::move (makeWindow);
    editorObject = std::make_unique<kelvor::uEditor> (*engineObject, std::move (editorOptions));
}

EditorPage::~EditorPage()
{
    // Editor first, since it was built on the engine; the folder last, with errors ignored.
    editorObject.reset();
    engineObject.reset();
    std::error_code ignored;
    std::filesystem::remove_all (settingsDir, ignored);
}

void EditorPage::runAudio (int samples)
{
    constexpr int kBlock = 512;
    std::vector<float> inL (kBlock), inR (kBlock), outL (kBlock), outR (kBlock);
    // Whole blocks only: 1000 samples run as two blocks, 1024 samples, and zero or fewer run none;
    // phase carries over, so the signal continues between calls.
    for (int done = 0; done < samples; done += kBlock)
    {
        for (int i = 0; i < kBlock; ++i)
        {
            // 220 Hz on the left; the right uses 1.5 × the phase, so 330 Hz.
            phase += 2.0 * M_PI * 220.0 / 44100.0;
            inL[(std::size_t) i] = float (0.22 * std::sin (phase));
            inR[(std::size_t) i] = float (0.16 * std::sin (phase * 1.5));
        }
        float* ins[2] = { inL.data(), inR.data() };
        float* outs[2] = { outL.data(), outR.data() };
        engineObject->processReplacing (ins, outs, kBlock);
    }
}

void EditorPage::idle()
{
    clockMs += 40;
    editorObject->idle();
}
} // namespace gallery
