// Nanoseconds (CPU time) per stereo sample of processReplacing in its main modes, beside
// a plain stereo copy loop in the same binary; the summary gives each as a
// ratio to the copy loop (and the Doppler stage as a ratio to the static pan).
//
//   kelvor_bench [Google Benchmark options]
//   kelvor_bench --benchmark_repetitions=5   (ratios of the medians)

#include "Rigs.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <set>
#include <string>

using audiotest::EngineRig;
namespace slot = kelvor::slot;

namespace
{
constexpr int kBlock = 512;

struct Buffers
{
    std::vector<float> inL, inR, outL, outR;
    float* ins[2];
    float* outs[2];

    Buffers() : inL (kBlock), inR (kBlock), outL (kBlock), outR (kBlock)
    {
        for (int i = 0; i < kBlock; ++i)
        {
            inL[(size_t) i] = 0.3f * (float) ((i * 37) % 101 - 50) / 50.0f;
            inR[(size_t) i] = -0.2f * (float) ((i * 53) % 97 - 48) / 48.0f;
        }
        ins[0] = inL.data(), ins[1] = inR.data();
        outs[0] = outL.data(), outs[1] = outR.data();
    }
};

void perSample (benchmark::State& state)
{
    state.SetItemsProcessed (state.iterations() * kBlock);
}

void runEngine (benchmark::State& state, EngineRig& rig, vst2::VstEvents* events = nullptr)
{
    Buffers b;
    for (int i = 0; i < 64; ++i) // settle smoothing, caches and the delay line
        rig->processReplacing (b.ins, b.outs, kBlock);
    for (auto _ : state)
    {
        if (events != nullptr)
            rig->processEvents (events);
        rig->processReplacing (b.ins, b.outs, kBlock);
        benchmark::DoNotOptimize (b.outL.data());
        benchmark::ClobberMemory();
    }
    perSample (state);
}

void CopyLoop (benchmark::State& state)
{
    Buffers b;
    for (auto _ : state)
    {
        for (int i = 0; i < kBlock; ++i)
        {
            b.outs[0][i] = b.ins[0][i];
            b.outs[1][i] = b.ins[1][i];
        }
        benchmark::DoNotOptimize (b.outL.data());
        benchmark::ClobberMemory();
    }
    perSample (state);
}

void StaticPan (benchmark::State& state)
{
    EngineRig rig;
    rig.set (slot::disruptAmount, 0.3f);
    runEngine (state, rig);
}

void LazyMode (benchmark::State& state)
{
    EngineRig rig;
    rig.set (slot::lazyModeOn, 1.0f);
    rig.setStep (slot::lazyMode, 7); // "C > R > L", smoothed
    rig.set (slot::lazySpeed, 0.8f);
    runEngine (state, rig);
}

void DopplerOn (benchmark::State& state)
{
    EngineRig rig;
    rig.set (slot::disruptAmount, 0.3f);
    rig.set (slot::dopplerOn, 1.0f);
    runEngine (state, rig);
}

void DopplerLazy (benchmark::State& state)
{
    EngineRig rig;
    rig.set (slot::dopplerOn, 1.0f);
    rig.set (slot::lazyModeOn, 1.0f);
    rig.set (slot::lazySpeed, 0.8f);
    runEngine (state, rig);
}

void Midi64Events (benchmark::State& state)
{
    EngineRig rig;
    rig.set (slot::disruptAmount, 0.3f);
    rig.setStep (slot::lazyTrigger, 2); // notes start and stop the modulator
    rig.settings().writeFlag ("MidiCapture", false);
    rig->latchToMidi (50); // controller 7 drives slot 50
    host::MidiEventList list;
    for (int i = 0; i < 16; ++i)
    {
        list.add (i * 32, 0x90, (unsigned char) (60 + i), 100);
        list.add (i * 32 + 16, 0x80, (unsigned char) (60 + i), 0);
        list.add (i * 32 + 8, 0xB0, 7, (unsigned char) (i * 8));
        list.add (i * 32 + 24, 0xE0, 0, (unsigned char) (64 + i));
    }
    runEngine (state, rig, list.events());
}

BENCHMARK (CopyLoop);
BENCHMARK (StaticPan);
BENCHMARK (LazyMode);
BENCHMARK (DopplerOn);
BENCHMARK (DopplerLazy);
BENCHMARK (Midi64Events);

/// Shows every run as usual and keeps the nanoseconds per stereo sample.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    std::map<std::string, double> nsPerSample;

    void ReportRuns (const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns (runs);
        // With --benchmark_repetitions the median is kept, else the one run.
        for (const Run& r : runs)
        {
            const std::string& name = r.run_name.function_name;
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median")
            {
                nsPerSample[name] = r.GetAdjustedCPUTime() * nanosecondsPer (r.time_unit) / kBlock;
                medians.insert (name);
            }
            else if (r.run_type == Run::RT_Iteration && r.iterations > 0 && medians.count (name) == 0)
                nsPerSample[name] = r.cpu_accumulated_time * 1e9 / (double) r.iterations / kBlock;
        }
    }

private:
    static double nanosecondsPer (benchmark::TimeUnit unit)
    {
        switch (unit)
        {
            case benchmark::kSecond: return 1e9;
            case benchmark::kMillisecond: return 1e6;
            case benchmark::kMicrosecond: return 1e3;
            default: return 1.0;
        }
    }
    std::set<std::string> medians;
};
} // namespace

int main (int argc, char** argv)
{
    testsupport::TempDir root; // never touch the user's settings or library
    testsupport::isolateEnvironment (root.path());
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks (&reporter);

    const auto copy = reporter.nsPerSample.find ("CopyLoop");
    if (copy == reporter.nsPerSample.end() || copy->second <= 0)
        return 0;
    std::printf ("\n%-14s %12s %14s\n", "benchmark", "ns/sample", "× copy loop");
    for (const auto& [name, ns] : reporter.nsPerSample)
        std::printf ("%-14s %12.3f %14.1f\n", name.c_str(), ns, ns / copy->second);
    const auto stat = reporter.nsPerSample.find ("StaticPan"), doppler = reporter.nsPerSample.find ("DopplerOn");
    if (stat != reporter.nsPerSample.end() && doppler != reporter.nsPerSample.end())
        std::printf ("DopplerOn / StaticPan: %.2f\n", doppler->second / stat->second);
    return 0;
}
