#pragma once
// What the benchmarks run on: a private home (settings and libraries in a
// temporary folder), the factory library and a large one of 256 folders of
// 256 presets, VST 2.4 plug-ins loaded through our host library and started
// the way a host starts them, and KELVOR's audio modes.

#include "TempDir.h"
#include "host/Host.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace bench
{
constexpr int kBlock = 512;
constexpr float kRate = 44100.0f;

/// KELVOR's audio modes of the benchmark table.
enum class Mode
{
    staticPan,      ///< pan at 0.3; lazy mode, spring and Doppler off
    defaultProgram, ///< the factory library's first preset, "01 Centre Stage"
    lazy,           ///< lazy mode "C > R > L" at speed 0.8
    doppler,        ///< static pan with the Doppler stage on
    lazyDoppler,    ///< lazy mode with the Doppler stage on
};

struct ModeInfo
{
    Mode mode;
    const char* name;  ///< benchmark and command-line name
    const char* title; ///< row of the table
    double today;      ///< × copy loop before the block-wise audio path
    double goal;       ///< × copy loop at most
};
extern const std::vector<ModeInfo> kModes;
const ModeInfo* findMode (const std::string& name);

/// A temporary home for the whole run: settings, the factory library and,
/// when asked for, the large library.
class Environment
{
public:
    Environment();

    const std::filesystem::path& factoryLibrary() const { return factory; }
    /// 256 folders of 256 presets ("000 Introduction" first), built on first use.
    const std::filesystem::path& largeLibrary();
    /// Instances created from now on start with this bank folder.
    void useLibrary (const std::filesystem::path& bankFolder);

private:
    testsupport::TempDir root;
    std::filesystem::path factory, large;
};

/// KELVOR.so of this build, or the one given before first use (a build to
/// compare with).
host::Module& kelvorModule();
void useKelvorModule (const std::string& path);
/// An earlier build of KELVOR measured beside this one (null when none is given).
host::Module* baselineModule();
void useBaselineModule (const std::string& path);
/// DPF's PingPongPan (Debian's dpf-plugins-vst).
host::Module& peerModule();

/// One started instance of a module with stereo buffers of one block.
class Instance
{
public:
    explicit Instance (host::Module& module);
    ~Instance();

    host::Plugin& fx() { return *plugin; }
    host::Host& host() { return hostObject; }
    /// One block of the test signal through processReplacing.
    void process();
    /// Runs `blocks` blocks so that smoothing, caches and delay lines settle.
    void settle (int blocks = 64);

private:
    host::Host hostObject;
    std::unique_ptr<host::Plugin> plugin;
    std::vector<float> inL, inR, outL, outR;
};

/// Sets KELVOR's parameters for a mode (the instance started with the factory library).
void configure (host::Plugin& kelvor, Mode mode);
} // namespace bench
