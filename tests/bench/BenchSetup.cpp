/*
 * Prepares what the benchmarks run on. Environment redirects settings into a temporary root,
 * copies the factory library into it and writes the bank-folder setting that instances created
 * afterwards read; it builds the large library only when first asked for it. The module accessors
 * keep loaded plug-in libraries alive for the whole process. The KELVOR module is created on the
 * first call, so a path given with useKelvorModule must come before that call. Instance
 * instantiates a module through the host, starts it at 44.1 kHz with 512-sample blocks and fills a
 * fixed test signal, and configure sets a mode's parameters on a started KELVOR instance.
 */
#include "BenchSetup.h"

#include "core/model/ParameterTable.h"
#include "core/settings/SettingsNames.h"
#include "core/settings/SettingsStore.h"
#include "tools/kelvor-setup/LibraryInstall.h"

#include <stdexcept>
#include <system_error>

namespace bench
{
namespace fs = std::filesystem;
namespace slot = kelvor::slot;

// Each row gives the mode, its benchmark name, its table title, the earlier ratio to the copy loop
// and the goal ratio.
const std::vector<ModeInfo> kModes {
    { Mode::staticPan, "StaticPan", "static pan (lazy, spring and Doppler off)", 32, 4 },
    { Mode::defaultProgram, "DefaultProgram", "default program (\"01 Centre Stage\")", 32, 4 },
    { Mode::lazy, "LazyMode", "lazy mode", 67, 10 },
    { Mode::doppler, "DopplerOn", "Doppler on", 70, 14 },
    { Mode::lazyDoppler, "LazyDoppler", "lazy + Doppler", 160, 24 },
};

// Linear search that returns null for an unknown name. The pointer it returns stays valid because
// kModes lives for the whole program.
const ModeInfo* findMode (const std::string& name)
{
    for (const ModeInfo& m : kModes)
        if (name == m.name)
            return &m;
    return nullptr;
}

namespace
{
constexpr int kLargeFolders = 256;
constexpr int kLargePresets = 256;
constexpr const char* kBankFolderName = "KELVOR Bank Folder";

// "%03d " zero-pads the number, so numbered(7, "Folder") is "007 Folder".
std::string numbered (int n, const std::string& name)
{
    char prefix[16];
    std::snprintf (prefix, sizeof prefix, "%03d ", n);
    return prefix + name;
}
} // namespace

Environment::Environment()
{
    // Isolation has to come before any SettingsStore use, so that the setting written below lands
    // in the temporary root.
    testsupport::isolateEnvironment (root.path());
    factory = root / "factory" / kBankFolderName;
    const kelvor::setup::InstallResult installed = kelvor::setup::installMissing (KELVOR_FACTORY_LIBRARY, factory);
    // The constructor throws if any file failed to copy, or if nothing at all was copied.
    if (! installed.errors.empty() || installed.copied == 0)
        throw std::runtime_error ("cannot copy the factory library from " KELVOR_FACTORY_LIBRARY);
    useLibrary (factory);
}

const fs::path& Environment::largeLibrary()
{
    if (! large.empty())
        return large;
    // The presets of a folder are hard links to one copy of a factory preset:
    // the library has the names, the folders and the listing work of 65536
    // presets without the disk space. The special folders are among the 256.
    const fs::path bank = root / "large" / kBankFolderName;
    const fs::path source = factory / "000 Introduction" / "01 Centre Stage.fxp";
    std::vector<std::string> folders { "000 Introduction", "001 Favorites" };
    // The loop stops at 254 folders ("002 Folder" to "253 Folder"), and the two special folders
    // bring the total to 256.
    for (int f = 2; (int) folders.size() < kLargeFolders - 2; ++f)
        folders.push_back (numbered (f, "Folder"));
    folders.push_back ("999 Overflow Presets");
    folders.push_back ("999 Unsaved Presets");
    for (const std::string& folder : folders)
    {
        fs::create_directories (bank / folder);
        const fs::path first = bank / folder / (numbered (1, "Preset") + ".fxp");
        // copy_file throws if the target already exists. The cache check at the top keeps the
        // build to a single run.
        fs::copy_file (source, first);
        for (int p = 2; p <= kLargePresets; ++p)
            fs::create_hard_link (first, bank / folder / (numbered (p, "Preset") + ".fxp"));
    }
    large = bank;
    return large;
}

void Environment::useLibrary (const fs::path& bankFolder)
{
    // Throws when the setting cannot be written, so a benchmark never runs against the wrong
    // library.
    if (! kelvor::SettingsStore().writeText (kelvor::settings::kBankFolderDir, bankFolder.string()))
        throw std::runtime_error ("cannot write the bank folder setting");
}

namespace
{
std::string kelvorPath = KELVOR_SO_PATH;
}

void useKelvorModule (const std::string& path)
{
    kelvorPath = path;
}

host::Module& kelvorModule()
{
    // This static is built on the first call. A later useKelvorModule changes kelvorPath but not
    // this module.
    static host::Module module (kelvorPath);
    return module;
}

namespace
{
std::unique_ptr<host::Module> baseline;
}

void useBaselineModule (const std::string& path)
{
    // Loads right away and replaces any earlier baseline module.
    baseline = std::make_unique<host::Module> (path);
}

host::Module* baselineModule()
{
    return baseline.get();
}

host::Module& peerModule()
{
    static host::Module module (KELVOR_DPF_VST_DIR "/PingPongPan-vst.so");
    return module;
}

Instance::Instance (host::Module& module) : inL (kBlock), inR (kBlock), outL (kBlock), outR (kBlock)
{
    // The transport is set before instantiation, so the plug-in sees 120 BPM at the benchmark rate
    // from the start.
    hostObject.setTransport (120.0, kRate, false);
    plugin = hostObject.instantiate (module);
    if (! plugin)
        throw std::runtime_error (module.path() + " gave no effect");
    plugin->start (kRate, kBlock);
    // A test signal that is neither silent nor clipped.
    for (int i = 0; i < kBlock; ++i)
    {
        // (i*37)%101 - 50 spans -50 to 50, so the left channel stays within ±0.3; for example, i =
        // 1 gives -13/50*0.3 = -0.078. The right channel is built the same way but stays within
        // ±0.2.
        inL[(size_t) i] = 0.3f * (float) ((i * 37) % 101 - 50) / 50.0f;
        inR[(size_t) i] = -0.2f * (float) ((i * 53) % 97 - 48) / 48.0f;
    }
}

Instance::~Instance() = default;

void Instance::process()
{
    float* ins[2] = { inL.data(), inR.data() };
    float* outs[2] = { outL.data(), outR.data() };
    plugin->processReplacing (ins, outs, kBlock);
}

void Instance::settle (int blocks)
{
    for (int i = 0; i < blocks; ++i)
        process();
}

void configure (host::Plugin& kelvor, Mode mode)
{
    // Turns a step number into a normalised value: (s + 0.1) divided by the slot's stepScale.
    const auto step = [&] (int index, int s) { kelvor.setParameter (index, ((float) s + 0.1f) / kelvor::descriptorOf (index).stepScale); };
    constexpr int kSpringOff = 0, kCentreToRightToLeft = 7;
    switch (mode)
    {
        case Mode::defaultProgram: return;
        case Mode::staticPan:
        case Mode::doppler:
            step (slot::springTime, kSpringOff);
            kelvor.setParameter (slot::disruptAmount, 0.3f);
            break;
        case Mode::lazy:
        case Mode::lazyDoppler:
            kelvor.setParameter (slot::lazyModeOn, 1.0f);
            step (slot::lazyMode, kCentreToRightToLeft);
            kelvor.setParameter (slot::lazySpeed, 0.8f);
            break;
    }
    // The Doppler stage is added on top of both the static and the lazy setups.
    if (mode == Mode::doppler || mode == Mode::lazyDoppler)
        kelvor.setParameter (slot::dopplerOn, 1.0f);
}
} // namespace bench
