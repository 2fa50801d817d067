/*
 * Hosts the core through its own VST 2 entry point as the reference output, and feeds JUCE
 * processors the same material block by block. The constructor fixes the host identity and a 120
 * BPM, 4/4 transport before instantiating, then starts the plugin at kRate and kBlock. Both
 * process and processThrough walk the signal in kBlock steps, and energy measures a channel range
 * of the result.
 */
#include "DirectCore.h"

namespace adaptertest
{
DirectCore::DirectCore (const std::string& corePath) : module (corePath)
{
    host.vendor = "TOLV";
    host.product = "QX-Merido";
    host.setTransport (120.0, kRate, false);
    host.timeInfo.timeSigNumerator = 4;
    host.timeInfo.timeSigDenominator = 4;
    host.timeInfo.flags |= vst2::kVstTempoValid | vst2::kVstTimeSigValid;
    plugin = host.instantiate (module);
    plugin->start ((float) kRate, kBlock);
}

juce::AudioBuffer<float> DirectCore::process (const juce::AudioBuffer<float>& input)
{
    juce::AudioBuffer<float> out (2, input.getNumSamples());
    for (int start = 0; start < input.getNumSamples(); start += kBlock)
    {
        // The input must have two channels and a length that is a whole multiple of kBlock;
        // const_cast only fits the non-const pointer arrays the call takes.
        float* in[2] = { const_cast<float*> (input.getReadPointer (0, start)), const_cast<float*> (input.getReadPointer (1, start)) };
        float* o[2] = { out.getWritePointer (0, start), out.getWritePointer (1, start) };
        plugin->processReplacing (in, o, kBlock);
    }
    return out;
}

void processThrough (juce::AudioProcessor& processor, juce::AudioBuffer<float>& signal, const juce::MidiBuffer& midi, int midiBlock)
{
    for (int start = 0, n = 0; start < signal.getNumSamples(); start += kBlock, ++n)
    {
        // This buffer refers to signal's own memory at offset start, so the processor writes its
        // output straight into signal.
        juce::AudioBuffer<float> block (signal.getArrayOfWritePointers(), signal.getNumChannels(), start, kBlock);
        juce::MidiBuffer events;
        // Only block midiBlock gets the events; for example, midiBlock 2 puts them in samples 1024
        // to 1535.
        if (n == midiBlock)
            events = midi;
        processor.processBlock (block, events);
    }
}

double energy (const juce::AudioBuffer<float>& b, int ch, int from, int to)
{
    double sum = 0.0;
    for (int i = from; i < to; ++i)
        sum += (double) b.getSample (ch, i) * b.getSample (ch, i);
    return sum;
}
} // namespace adaptertest
