#pragma once
// The built KELVOR.vst3 as a VST3 host sees it: a copy of the bundle in a
// temporary folder (with the core in its resources, or without), loaded
// through JUCE's VST3 hosting.

#include "AdapterFixture.h"
#include "TempDir.h"

#include "adapter/CoreLocation.h"
#include "sys/Paths.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace adaptertest
{
class Vst3Bundle : public ::testing::Test
{
protected:
    /// The built bundle: KELVOR.vst3/Contents/x86_64-linux/KELVOR.so (on
    /// Windows Contents/x86_64-win/KELVOR.vst3) -> KELVOR.vst3.
    static std::filesystem::path builtBundle()
    {
        return std::filesystem::path (KELVOR_VST3_MODULE_PATH).parent_path().parent_path().parent_path();
    }

    /// A copy of the built bundle, with the core in its resources or without.
    std::filesystem::path copyBundle (bool withCore)
    {
        namespace fs = std::filesystem;
        const fs::path bundle = dir.path() / (withCore ? "with core" : "without core") / "KELVOR.vst3";
        if (fs::exists (bundle))
            return bundle;
        fs::create_directories (bundle.parent_path());
        fs::copy (builtBundle(), bundle, fs::copy_options::recursive);
        // The Windows build's bundle carries its core already.
        const fs::path core = bundle / "Contents" / "Resources" / kelvor::adapter::CoreLocation::kCoreFileName;
        fs::remove (core);
        if (withCore)
        {
            fs::create_directories (core.parent_path());
            fs::copy_file (KELVOR_SO_PATH, core);
        }
        return bundle;
    }

    /// The plug-in of `bundle`, created at 44.1 kHz with 512-sample blocks.
    std::unique_ptr<juce::AudioPluginInstance> load (const std::filesystem::path& bundle, juce::PluginDescription* description = nullptr)
    {
        juce::PluginDescription found;
        juce::String error;
        auto instance = loadVst3 (bundle, found, error);
        EXPECT_NE (instance, nullptr) << error;
        if (description != nullptr)
            *description = found;
        return instance;
    }

    testsupport::TempDir dir;
};
} // namespace adaptertest
