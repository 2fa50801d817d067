// kelvor-test-signal: writes the short test signal that the main job renders,
// so that the repository carries no binary audio. Four seconds of mono 16-bit
// audio at 44100 Hz: a soft chord (A2, E3, C#4 with a few harmonics) under
// short noise bursts on every beat at 120 BPM, so that panning and delay are
// easy to hear and to see in the plot.
//
//   kelvor-test-signal OUTPUT.wav

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: kelvor-test-signal OUTPUT.wav\n");
        return 2;
    }
    constexpr int rate = 44100, seconds = 4;
    constexpr double twoPi = 6.283185307179586;
    const double notes[] = { 110.0, 164.81, 277.18 };

    std::vector<float> signal ((size_t) rate * seconds);
    uint32_t noise = 0x1234567u; // a fixed generator: the file is the same on every build
    for (size_t i = 0; i < signal.size(); ++i)
    {
        const double t = (double) i / rate;
        double chord = 0.0;
        for (double f : notes)
            for (int h = 1; h <= 4; ++h)
                chord += std::sin (twoPi * f * h * t) / (h * h);
        const double beat = std::fmod (t, 0.5);
        noise = noise * 1664525u + 1013904223u;
        const double burst = ((double) (noise >> 8) / 8388608.0 - 1.0) * std::exp (-beat * 40.0);
        const double fade = std::min ({ 1.0, t / 0.02, (seconds - t) / 0.05 });
        signal[i] = (float) (fade * (0.12 * chord + 0.35 * burst));
    }

    SF_INFO info {};
    info.samplerate = rate;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open (argv[1], SFM_WRITE, &info);
    if (file == nullptr)
    {
        std::fprintf (stderr, "kelvor-test-signal: cannot write \"%s\": %s\n", argv[1], sf_strerror (nullptr));
        return 1;
    }
    const bool ok = sf_writef_float (file, signal.data(), (sf_count_t) signal.size()) == (sf_count_t) signal.size();
    sf_close (file);
    return ok ? 0 : 1;
}
