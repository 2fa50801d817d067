#pragma once
// A minimal LV2 host on lilv's C API, for rendering audio through an LV2
// plug-in in the tests: it finds the plug-in by URI in LV2_PATH, gives it
// the features a JUCE-built plug-in requires, connects every port and runs
// it in blocks. Not JUCE: a host independent of the plug-in's own library.

#include <lilv/lilv.h>
#include <lv2/options/options.h>
#include <lv2/urid/urid.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace lv2render
{
/// What the host refuses or cannot do, in words the user can act on.
class HostError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

/// urid:map and urid:unmap: URIs to numbers and back, numbered from 1.
class UridMap
{
public:
    UridMap();
    UridMap (const UridMap&) = delete;
    UridMap& operator= (const UridMap&) = delete;

    LV2_URID map (const std::string& uri);
    const char* unmap (LV2_URID urid) const;

    LV2_URID_Map* mapFeature() { return &mapData; }
    LV2_URID_Unmap* unmapFeature() { return &unmapData; }

private:
    std::unordered_map<std::string, LV2_URID> ids;
    std::vector<std::string> uris; // uris[id - 1]
    LV2_URID_Map mapData {};
    LV2_URID_Unmap unmapData {};
};

/// The plug-in, instantiated and activated, its ports connected to buffers
/// of this host.
class Lv2Plugin
{
public:
    /// Loads the plug-in `uri` from LV2_PATH (else lilv's default folders)
    /// for blocks of up to `maxBlock` frames at `sampleRate`.
    Lv2Plugin (const std::string& uri, double sampleRate, uint32_t maxBlock);
    ~Lv2Plugin();
    Lv2Plugin (const Lv2Plugin&) = delete;
    Lv2Plugin& operator= (const Lv2Plugin&) = delete;

    size_t numAudioInputs() const { return audioIns.size(); }
    size_t numAudioOutputs() const { return audioOuts.size(); }

    /// Sets an input control port (by symbol) or a parameter (by its label,
    /// sent as a patch:Set message with the next block) to `value`.
    void set (const std::string& name, float value);

    /// Runs one block: reads `frames` samples of each audio input from
    /// inputs[i], writes each audio output to outputs[i].
    void run (const std::vector<const float*>& inputs, const std::vector<float*>& outputs, uint32_t frames);

private:
    struct AtomPort
    {
        std::vector<uint64_t> buffer; // 64-bit aligned, as atoms need
        bool input = false;
    };

    void checkRequiredFeatures() const;
    void connectPorts();
    uint32_t atomBufferBytes (const LilvPort* port) const;
    void prepareAtomPorts();
    void writePendingParameters (AtomPort& port);

    LilvNode* uriNode (const char* uri);

    const uint32_t maxBlock;
    LilvWorld* world = nullptr;
    const LilvPlugin* plugin = nullptr;
    LilvInstance* instance = nullptr;
    std::vector<LilvNode*> nodes; // freed with the world

    UridMap urids;
    int32_t minBlockLength = 1, maxBlockLength = 0, nominalBlockLength = 0;
    float sampleRateOption = 0.0f;
    std::vector<LV2_Options_Option> options;
    std::vector<LV2_Feature> featureData;
    std::vector<const LV2_Feature*> features;

    std::vector<std::vector<float>> audioIns, audioOuts;
    std::vector<float> controls;                       // one per port; unused for others
    std::unordered_map<std::string, uint32_t> controlInputs; // symbol -> port index
    std::vector<AtomPort> atomPorts;
    std::vector<std::pair<LV2_URID, float>> pendingParameters;
};
} // namespace lv2render
