// Benchmarks of the audio path, start-up and program change.
//
// Audio: CPU time per stereo sample of processReplacing in 512-sample blocks
// at 44.1 kHz, for KELVOR's modes and for DPF's PingPongPan (an LFO panner,
// the peer), both loaded through their VST 2.4 entry points, beside a plain
// stereo copy loop in the same binary; the table gives each as a ratio to
// the copy loop. Start-up: wall time from the entry point to a started
// instance, with the factory library and with 256 folders of 256 presets.
// Program change: wall time from a MIDI program change to the end of the
// first block that plays the new preset.
//
//   kelvor_bench --benchmark_repetitions=9 --benchmark_enable_random_interleaving=true
//       one run, every benchmark interleaved with the others; the table
//       uses the medians (scripts/bench.sh does this and keeps the table)
//   kelvor_bench --kelvor=<path to KELVOR.so> ...
//       measures that build of KELVOR instead of this one
//   kelvor_bench --baseline=<path to KELVOR.so> ...
//       also measures an earlier build's audio modes in the same run (the
//       "today" column then shows them)
//   kelvor_bench --profile=<mode> [--blocks=N]
//       N blocks of one audio mode (StaticPan, DefaultProgram, LazyMode,
//       DopplerOn, LazyDoppler or PingPongPan) after settling, inside
//       bench::profiledBlocks, for valgrind --tool=callgrind
//       --toggle-collect='bench::profiledBlocks*': instructions per sample,
//       repeatable on a busy machine

#include "BenchSetup.h"
#include "Rigs.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>

using namespace bench;

namespace
{
Environment* environment = nullptr;
/// × copy loop at most for a static pan with 64 MIDI events per block.
constexpr double kMidi64EventsGoal = 20;

void perSample (benchmark::State& state)
{
    state.SetItemsProcessed (state.iterations() * kBlock);
}

/// The yardstick: a plain stereo copy loop, written as the ratios of the
/// goals were measured against (through the pointers of a buffer set, which
/// the compiler copies sample by sample).
void CopyLoop (benchmark::State& state)
{
    struct Buffers
    {
        std::vector<float> inL, inR, outL, outR;
        float* ins[2];
        float* outs[2];
    } b { std::vector<float> (kBlock, 0.25f), std::vector<float> (kBlock, -0.25f), std::vector<float> (kBlock),
          std::vector<float> (kBlock), {}, {} };
    b.ins[0] = b.inL.data(), b.ins[1] = b.inR.data();
    b.outs[0] = b.outL.data(), b.outs[1] = b.outR.data();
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

void runBlocks (benchmark::State& state, Instance& instance)
{
    instance.settle();
    for (auto _ : state)
    {
        instance.process();
        benchmark::ClobberMemory();
    }
    perSample (state);
}

void Kelvor (benchmark::State& state, Mode mode, host::Module* module)
{
    environment->useLibrary (environment->factoryLibrary());
    Instance instance (*module);
    configure (instance.fx(), mode);
    runBlocks (state, instance);
}

void PingPongPan (benchmark::State& state)
{
    Instance instance (peerModule());
    runBlocks (state, instance);
}

/// 64 MIDI events per block: notes that start and stop the modulator, a
/// learned controller and pitch bend (in the test process, for MIDI learn).
void Midi64Events (benchmark::State& state)
{
    audiotest::EngineRig rig;
    rig.set (kelvor::slot::disruptAmount, 0.3f);
    rig.setStep (kelvor::slot::lazyTrigger, kelvor::trigger::note);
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
    for (int i = 0; i < 64; ++i)
        rig.process (kBlock, 0.25f);
    for (auto _ : state)
    {
        rig->processEvents (list.events());
        rig.process (kBlock, 0.25f);
        benchmark::ClobberMemory();
    }
    perSample (state);
}

void Instantiate (benchmark::State& state, bool largeLibrary)
{
    environment->useLibrary (largeLibrary ? environment->largeLibrary() : environment->factoryLibrary());
    for (auto _ : state)
    {
        auto instance = std::make_unique<Instance> (kelvorModule());
        state.PauseTiming();
        instance.reset(); // closing is not part of the start
        state.ResumeTiming();
    }
}

void ProgramChange (benchmark::State& state, bool largeLibrary)
{
    environment->useLibrary (largeLibrary ? environment->largeLibrary() : environment->factoryLibrary());
    Instance instance (kelvorModule());
    instance.settle (4);
    const std::string first = instance.fx().programName();
    int program = 1;
    for (auto _ : state)
    {
        host::MidiEventList change;
        change.add (0, 0xC0, (unsigned char) program, 0);
        instance.fx().processEvents (change.events());
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (2);
        bool changed = false;
        while (! changed && std::chrono::steady_clock::now() < deadline)
        {
            instance.process();
            changed = (instance.fx().programName() != first) == (program == 1);
        }
        if (! changed)
        {
            state.SkipWithError ("the program change was not carried out");
            break;
        }
        program = 1 - program;
    }
}

void registerBenchmarks()
{
    benchmark::RegisterBenchmark ("CopyLoop", CopyLoop);
    for (const ModeInfo& m : kModes)
    {
        benchmark::RegisterBenchmark (m.name, Kelvor, m.mode, &kelvorModule());
        if (baselineModule() != nullptr)
            benchmark::RegisterBenchmark ((std::string ("Baseline") + m.name).c_str(), Kelvor, m.mode, baselineModule());
    }
    benchmark::RegisterBenchmark ("PingPongPan", PingPongPan);
    benchmark::RegisterBenchmark ("Midi64Events", Midi64Events);
    benchmark::RegisterBenchmark ("Instantiate/FactoryLibrary", Instantiate, false)->UseRealTime()->Unit (benchmark::kMillisecond);
    benchmark::RegisterBenchmark ("Instantiate/Library256x256", Instantiate, true)->UseRealTime()->Unit (benchmark::kMillisecond);
    benchmark::RegisterBenchmark ("ProgramChange/FactoryLibrary", ProgramChange, false)->UseRealTime()->Unit (benchmark::kMillisecond);
    benchmark::RegisterBenchmark ("ProgramChange/Library256x256", ProgramChange, true)->UseRealTime()->Unit (benchmark::kMillisecond);
}

/// Shows every run as usual and keeps each benchmark's time: the median when
/// there are repetitions, else the one run. Audio benchmarks keep CPU time
/// per sample, the others wall time.
class TableReporter : public benchmark::ConsoleReporter
{
public:
    std::map<std::string, double> nsPerSample, milliseconds;

    void ReportRuns (const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns (runs);
        for (const Run& r : runs)
        {
            const std::string name = r.run_name.function_name;
            const bool median = r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
            const bool single = r.run_type == Run::RT_Iteration && r.iterations > 0 && medians.count (name) == 0;
            if (! median && ! single)
                continue;
            if (median)
                medians.insert (name);
            const double iterations = median ? 1.0 : (double) r.iterations;
            if (name.find ('/') != std::string::npos)
                milliseconds[name] = (median ? r.GetAdjustedRealTime() * toNs (r.time_unit) : r.real_accumulated_time * 1e9 / iterations) / 1e6;
            else
                nsPerSample[name] = (median ? r.GetAdjustedCPUTime() * toNs (r.time_unit) : r.cpu_accumulated_time * 1e9 / iterations) / kBlock;
        }
    }

    void printTable() const
    {
        printAudioTable();
        printStartTable();
    }

private:
    void printAudioTable() const
    {
        const auto copy = nsPerSample.find ("CopyLoop");
        if (copy == nsPerSample.end() || copy->second <= 0)
            return;
        const auto ratio = [&] (const std::string& name) {
            const auto it = nsPerSample.find (name);
            return it == nsPerSample.end() ? -1.0 : it->second / copy->second;
        };
        std::printf ("\nAudio path: CPU time per stereo sample as a multiple of a plain stereo copy loop (%.3f ns per sample),\n"
                     "512-sample blocks at 44.1 kHz.\n\n",
                     copy->second);
        // Each mode beside the peer measured in the same run.
        const double peer = ratio ("PingPongPan");
        const auto againstPeer = [peer] (double r) {
            char text[32] = "";
            if (peer > 0)
                std::snprintf (text, sizeof text, "%.2f", r / peer);
            return std::string (text);
        };
        std::printf ("| mode | today | goal | measured | × PingPongPan | ns per sample |\n| --- | ---: | ---: | ---: | ---: | ---: |\n");
        for (const ModeInfo& m : kModes)
        {
            if (ratio (m.name) < 0)
                continue;
            // Today: the earlier build measured in this run, else the figure
            // measured before the block-wise audio path.
            const double today = ratio (std::string ("Baseline") + m.name);
            char todayText[32];
            std::snprintf (todayText, sizeof todayText, today >= 0 ? "%.1f×" : "~%.0f×", today >= 0 ? today : m.today);
            std::printf ("| %s | %s | ≤ %.0f× | %.1f× | %s | %.2f |\n", m.title, todayText, m.goal, ratio (m.name),
                         againstPeer (ratio (m.name)).c_str(), nsPerSample.at (m.name));
        }
        if (peer >= 0)
            std::printf ("| DPF PingPongPan (the peer, an LFO panner) | | | %.1f× | 1 | %.2f |\n", peer, nsPerSample.at ("PingPongPan"));
        if (ratio ("Midi64Events") >= 0)
            std::printf ("| static pan with 64 MIDI events per block | | ≤ %.0f× | %.1f× | %s | %.2f |\n", kMidi64EventsGoal, ratio ("Midi64Events"),
                         againstPeer (ratio ("Midi64Events")).c_str(), nsPerSample.at ("Midi64Events"));
    }

    void printStartTable() const
    {
        if (milliseconds.empty())
            return;
        std::printf ("\nStart-up and program change: wall time.\n\n| measurement | goal | measured |\n| --- | ---: | ---: |\n");
        const struct
        {
            const char* name;
            const char* title;
            const char* goal;
        } rows[] = {
            { "Instantiate/FactoryLibrary", "instantiation, factory library", "" },
            { "Instantiate/Library256x256", "instantiation, 256 folders × 256 presets", "≤ 30 ms" },
            { "ProgramChange/FactoryLibrary", "MIDI program change to the first block of the new preset, factory library", "" },
            { "ProgramChange/Library256x256", "MIDI program change to the first block of the new preset, 256 × 256", "" },
        };
        for (const auto& row : rows)
            if (const auto it = milliseconds.find (row.name); it != milliseconds.end())
                std::printf ("| %s | %s | %.2f ms |\n", row.title, row.goal, it->second);
    }

    static double toNs (benchmark::TimeUnit unit)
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

/// The value of "--name=value" in argv (removed from it), or empty text.
std::string takeOption (int& argc, char** argv, const std::string& name)
{
    const std::string prefix = "--" + name + "=";
    for (int i = 1; i < argc; ++i)
        if (std::strncmp (argv[i], prefix.c_str(), prefix.size()) == 0)
        {
            std::string value = argv[i] + prefix.size();
            for (int j = i; j + 1 < argc; ++j)
                argv[j] = argv[j + 1];
            --argc;
            return value;
        }
    return {};
}
} // namespace

namespace bench
{
/// The blocks callgrind counts (--toggle-collect='bench::profiledBlocks*').
[[gnu::noinline]] void profiledBlocks (Instance& instance, int blocks)
{
    for (int i = 0; i < blocks; ++i)
        instance.process();
}
} // namespace bench

namespace
{
int profile (const std::string& name, int blocks)
{
    const ModeInfo* mode = findMode (name);
    if (mode == nullptr && name != "PingPongPan")
    {
        std::fprintf (stderr, "kelvor_bench: unknown mode \"%s\"\n", name.c_str());
        return 2;
    }
    Instance instance (mode != nullptr ? kelvorModule() : peerModule());
    if (mode != nullptr)
        configure (instance.fx(), mode->mode);
    instance.settle();
    bench::profiledBlocks (instance, blocks);
    std::printf ("%s: %d blocks of %d samples profiled\n", name.c_str(), blocks, kBlock);
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    try
    {
        Environment env; // never touch the user's settings or library
        environment = &env;
        if (const std::string module = takeOption (argc, argv, "kelvor"); ! module.empty())
            useKelvorModule (module);
        if (const std::string module = takeOption (argc, argv, "baseline"); ! module.empty())
            useBaselineModule (module);
        const std::string profileMode = takeOption (argc, argv, "profile");
        const std::string blocks = takeOption (argc, argv, "blocks");
        if (! profileMode.empty())
            return profile (profileMode, blocks.empty() ? 1000 : std::stoi (blocks));

        benchmark::Initialize (&argc, argv);
        if (benchmark::ReportUnrecognizedArguments (argc, argv))
            return 1;
        registerBenchmarks();
        TableReporter reporter;
        benchmark::RunSpecifiedBenchmarks (&reporter);
        reporter.printTable();
        return 0;
    }
    catch (const std::exception& e)
    {
        std::fprintf (stderr, "kelvor_bench: %s\n", e.what());
        return 1;
    }
}
