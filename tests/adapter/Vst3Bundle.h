#pragma once
// The built KELVOR.vst3 as a VST3 host sees it: a copy of the bundle in a
// temporary folder (with the core in its resources, or without), loaded
// through JUCE's VST3 hosting.

#include "AdapterFixture.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace adaptertest
{
class Vst3Bundle : public ::testing::Test
{
protected:
    void SetUp() override { formats.addFormat (new juce::VST3PluginFormat()); }

    /// The built bundle: KELVOR.vst3/Contents/x86_64-linux/KELVOR.so -> KELVOR.vst3.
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
        if (withCore)
        {
            fs::create_directories (bundle / "Contents" / "Resources");
            fs::copy_file (KELVOR_SO_PATH, bundle / "Contents" / "Resources" / "KELVOR.so");
        }
        return bundle;
    }

    /// The plug-in of `bundle`, created at 44.1 kHz with 512-sample blocks.
    std::unique_ptr<juce::AudioPluginInstance> load (const std::filesystem::path& bundle, juce::PluginDescription* description = nullptr)
    {
        juce::OwnedArray<juce::PluginDescription> found;
        juce::VST3PluginFormat vst3;
        vst3.findAllTypesForFile (found, juce::String (bundle.string()));
        if (found.size() != 1)
            return nullptr;
        if (description != nullptr)
            *description = *found[0];
        juce::String error;
        auto instance = formats.createPluginInstance (*found[0], 44100.0, 512, error);
        EXPECT_NE (instance, nullptr) << error;
        return instance;
    }

    juce::AudioPluginFormatManager formats;
    testsupport::TempDir dir;
};
} // namespace adaptertest
