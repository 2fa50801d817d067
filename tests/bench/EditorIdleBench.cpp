// The editor's user-interface thread at 25 frames a second: the front screen
// open (in an X11 window when DISPLAY names a server, offscreen otherwise)
// while an audio thread runs the engine in real time with lazy mode on, so
// that the meters, both balls and the LFO display move. Each iteration is one
// frame: the editor's idle call, then a pause to the next 40 ms mark. The CPU
// time is the user-interface thread's own; the counter gives it as a share
// of one core.
//
//   kelvor_editor_bench [Google Benchmark options]

#include "Rigs.h"

#include "core/editor/uEditor.h"
#include "gui/OffscreenWindow.h"

#include <benchmark/benchmark.h>

#include <X11/Xlib.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>
#include <vector>

using audiotest::EngineRig;
namespace slot = kelvor::slot;

namespace
{
constexpr auto kFrame = std::chrono::milliseconds (40);
constexpr int kBlock = 256;

/// Plays the engine in real time: one block every 256 samples at 44.1 kHz.
class RealTimeAudio
{
public:
    explicit RealTimeAudio (EngineRig& r) : rig (r), thread ([this] { run(); }) {}
    ~RealTimeAudio()
    {
        stopping = true;
        thread.join();
    }

private:
    void run()
    {
        std::vector<float> inL (kBlock), inR (kBlock), outL (kBlock), outR (kBlock);
        double phase = 0.0;
        auto next = std::chrono::steady_clock::now();
        while (! stopping)
        {
            for (int i = 0; i < kBlock; ++i)
            {
                phase += 2.0 * M_PI * 330.0 / 44100.0;
                inL[(std::size_t) i] = float (0.4 * std::sin (phase));
                inR[(std::size_t) i] = float (0.3 * std::sin (1.5 * phase));
            }
            float* ins[2] = { inL.data(), inR.data() };
            float* outs[2] = { outL.data(), outR.data() };
            rig->processReplacing (ins, outs, kBlock);
            next += std::chrono::microseconds (kBlock * 1000000 / 44100);
            std::this_thread::sleep_until (next);
        }
    }

    EngineRig& rig;
    std::atomic<bool> stopping { false };
    std::thread thread;
};

double threadCpuSeconds()
{
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return double (t.tv_sec) + double (t.tv_nsec) * 1e-9;
}

void FrontScreenIdleAt25Fps (benchmark::State& state)
{
    EngineRig rig;
    rig.set (slot::lazyModeOn, 1.0f);
    rig.set (slot::lazySpeed, 0.7f);
    rig.set (slot::lazyTempoSync, 0.0f);

    Display* dpy = std::getenv ("DISPLAY") ? XOpenDisplay (nullptr) : nullptr;
    ::Window parent = 0;
    kelvor::uEditor::Options options;
    if (dpy == nullptr)
        options.makeWindow = [] (gui::Frame& frame, void*, std::string*) { return std::make_unique<gui::OffscreenWindow> (frame); };
    kelvor::uEditor editor (rig.fx(), std::move (options));
    vst2::ERect* r = nullptr;
    editor.getRect (&r);
    if (dpy != nullptr)
    {
        parent = XCreateSimpleWindow (dpy, DefaultRootWindow (dpy), 0, 0, unsigned (r->right), unsigned (r->bottom), 0, 0, 0);
        XMapWindow (dpy, parent);
        XSync (dpy, False);
    }
    static int noParent = 0;
    if (! editor.open (dpy != nullptr ? reinterpret_cast<void*> (parent) : &noParent))
    {
        state.SkipWithError ("the editor did not open");
        return;
    }
    RealTimeAudio audio (rig);
    for (int i = 0; i < 25; ++i) // the first second: everything drawn once
    {
        editor.idle();
        std::this_thread::sleep_for (kFrame);
    }

    double cpu = 0.0;
    auto next = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        const double before = threadCpuSeconds();
        editor.idle();
        cpu += threadCpuSeconds() - before;
        next += kFrame;
        std::this_thread::sleep_until (next);
    }
    editor.close();
    if (dpy != nullptr)
    {
        XDestroyWindow (dpy, parent);
        XCloseDisplay (dpy);
    }
    const double perFrame = cpu / double (state.iterations());
    state.counters["ms_per_frame"] = perFrame * 1e3;
    state.counters["percent_of_core"] = perFrame / std::chrono::duration<double> (kFrame).count() * 100.0;
    state.SetLabel (dpy != nullptr ? "X11 window" : "offscreen");
}

BENCHMARK (FrontScreenIdleAt25Fps)->Iterations (250)->Unit (benchmark::kMillisecond);
} // namespace

int main (int argc, char** argv)
{
    testsupport::TempDir root; // never touch the user's settings or library
    testsupport::isolateEnvironment (root.path());
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
