#pragma once
// A host's audio thread for tests that open the editor while audio runs:
// blocks of a square-wave test signal with MIDI (notes, the mod wheel, a
// controller) through a plug-in our host library loaded, until it is
// stopped. Shared by the Linux editor tests and the Windows test host.

#include "host/Host.h"

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace testsupport
{
class HostAudioThread
{
public:
    explicit HostAudioThread (host::Plugin& p) : plugin (p)
    {
        for (int i = 0; i < 4; ++i)
        {
            midi.add (i * 60, 0x90, (unsigned char) (60 + i), 100);
            midi.add (i * 60 + 30, 0x80, (unsigned char) (60 + i), 0);
            midi.add (i * 60 + 5, 0xB0, 1, (unsigned char) (i * 30));
            midi.add (i * 60 + 7, 0xB0, 7, (unsigned char) (i * 16));
        }
        thread = std::thread ([this] { run(); });
    }
    ~HostAudioThread()
    {
        stopping = true;
        thread.join();
    }
    HostAudioThread (const HostAudioThread&) = delete;
    HostAudioThread& operator= (const HostAudioThread&) = delete;

    long blocks() const { return done.load(); }

private:
    void run()
    {
        std::vector<float> inL (256), inR (256), outL (256), outR (256);
        while (! stopping)
        {
            // The level changes every 20 blocks, so the meters move.
            const float level = 0.05f + 0.03f * float ((done.load() / 20) % 10);
            for (std::size_t i = 0; i < 256; ++i)
                inL[i] = inR[i] = level * float ((i % 64) < 32 ? 1 : -1);
            float* ins[2] = { inL.data(), inR.data() };
            float* outs[2] = { outL.data(), outR.data() };
            plugin.processEvents (midi.events());
            plugin.processReplacing (ins, outs, 256);
            ++done;
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
    }

    host::Plugin& plugin;
    host::MidiEventList midi;
    std::atomic<bool> stopping { false };
    std::atomic<long> done { 0 };
    std::thread thread;
};
} // namespace testsupport
