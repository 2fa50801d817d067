#pragma once
// CoreState over the core as JUCE's VST 2 hosting loaded it: the instance's
// program and state functions, and the effect record's dispatcher for the
// bank chunk.

#include "adapter/AdapterState.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include "vst2/Abi.h"

#include <functional>

namespace kelvor::adapter
{
/// The effect record of a core loaded through JUCE's VST 2 hosting (null for
/// an instance of another format).
vst2::AEffect* effectRecordOf (juce::AudioPluginInstance& instance);

class HostedCoreState final : public CoreState
{
public:
    /// `setProgram` is the adapter's setCurrentProgram.
    HostedCoreState (juce::AudioPluginInstance& instance, vst2::AEffect* effect, std::function<void (int)> setProgram);

    int currentProgram() override;
    int numPrograms() override;
    int numParameters() override;
    float parameter (int index) override;
    std::string programName() override;
    std::vector<uint8_t> saveBankFile() override;
    void loadBankFile (const uint8_t* data, size_t size) override;
    std::vector<uint8_t> bankChunk() override;
    void setBankChunk (const uint8_t* data, size_t size) override;
    void setCurrentProgram (int program) override;

private:
    juce::AudioPluginInstance& core;
    vst2::AEffect* effect;
    std::function<void (int)> selectProgram;
};
} // namespace kelvor::adapter
