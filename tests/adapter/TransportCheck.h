#pragma once
// The host's transport as the core sees it through a plug-in wrapper: the
// wrapped plug-in and the core hosted directly as a VST 2 host would, both
// told the same transport (120 BPM, stopped, then playing from a given
// block), with a sweep the transport starts ("17 Starts With The Song" in
// short). The outputs must be equal sample for sample.

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

namespace adaptertest
{
struct TransportCheck
{
    /// The first sample at which the outputs differ, or -1.
    int firstDifference = -1;
    /// The sample at which the transport started.
    int transportStart = 0;
    /// How far the core's left output moved from where the pan was parked
    /// before the start: the sweep did start.
    float largestMove = 0.0f;
};

/// Runs `plugin` and the core side by side at 44.1 kHz; `coreParameters`
/// are the plug-in's parameters in the core's order (empty: the plug-in's own
/// order is the core's).
TransportCheck checkTransportStart (juce::AudioPluginInstance& plugin,
                                    std::vector<juce::AudioProcessorParameter*> coreParameters = {});
} // namespace adaptertest
