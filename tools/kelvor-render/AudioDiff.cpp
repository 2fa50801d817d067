// kelvor-audio-diff: compares two audio files sample by sample, as floats
// (what the Windows build's render is checked against the Linux one with),
// and makes exact 32-bit float copies of audio files.
//
//   kelvor-audio-diff [--tolerance X] A B
//       "identical" and exit 0 when both hold the same channels, rate and
//       samples, bit for bit; otherwise what differs (the largest difference
//       and where), and exit 0 when no sample differs by more than X (default
//       0), else 1. Exit 2 when a file cannot be read.
//   kelvor-audio-diff --float-copy IN OUT.wav
//       IN as a 32-bit float WAV file with its channels and rate (exact for
//       integer samples up to 24 bits).

#include <sndfile.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
struct Audio
{
    int channels = 0, rate = 0;
    std::vector<float> samples;
};

bool readAll (const char* path, Audio& out)
{
    SF_INFO info {};
    SNDFILE* f = sf_open (path, SFM_READ, &info);
    if (f == nullptr)
    {
        std::fprintf (stderr, "kelvor-audio-diff: cannot read \"%s\": %s\n", path, sf_strerror (nullptr));
        return false;
    }
    out.channels = info.channels;
    out.rate = info.samplerate;
    out.samples.resize ((size_t) info.frames * (size_t) info.channels);
    const sf_count_t got = sf_readf_float (f, out.samples.data(), info.frames);
    sf_close (f);
    if (got != info.frames)
    {
        std::fprintf (stderr, "kelvor-audio-diff: \"%s\" ended early\n", path);
        return false;
    }
    return true;
}

int floatCopy (const char* in, const char* out)
{
    Audio a;
    if (! readAll (in, a))
        return 2;
    SF_INFO info {};
    info.channels = a.channels;
    info.samplerate = a.rate;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* f = sf_open (out, SFM_WRITE, &info);
    if (f == nullptr)
    {
        std::fprintf (stderr, "kelvor-audio-diff: cannot write \"%s\": %s\n", out, sf_strerror (nullptr));
        return 2;
    }
    const sf_count_t frames = (sf_count_t) (a.samples.size() / (size_t) a.channels);
    const bool ok = sf_writef_float (f, a.samples.data(), frames) == frames;
    return sf_close (f) == 0 && ok ? 0 : 2;
}

int compare (const char* pathA, const char* pathB, double tolerance)
{
    Audio a, b;
    if (! readAll (pathA, a) || ! readAll (pathB, b))
        return 2;
    if (a.channels != b.channels || a.rate != b.rate || a.samples.size() != b.samples.size())
    {
        std::printf ("differ: %d channels at %d Hz, %zu samples against %d channels at %d Hz, %zu samples\n", a.channels, a.rate,
                     a.samples.size(), b.channels, b.rate, b.samples.size());
        return 1;
    }
    size_t differing = 0, worst = 0;
    double largest = 0.0;
    for (size_t i = 0; i < a.samples.size(); ++i)
    {
        if (std::memcmp (&a.samples[i], &b.samples[i], sizeof (float)) == 0)
            continue;
        ++differing;
        const double d = std::fabs ((double) a.samples[i] - (double) b.samples[i]);
        if (d > largest || std::isnan (d))
            largest = d, worst = i;
    }
    const size_t frames = a.samples.size() / (size_t) a.channels;
    if (differing == 0)
    {
        std::printf ("identical: %zu frames, %d channels, %d Hz, bit for bit\n", frames, a.channels, a.rate);
        return 0;
    }
    std::printf ("differ: %zu of %zu samples; the largest difference %.9g at frame %zu, channel %zu (allowed: %.9g)\n",
                 differing, a.samples.size(), largest, worst / (size_t) a.channels, worst % (size_t) a.channels, tolerance);
    return largest <= tolerance ? 0 : 1;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc == 4 && std::strcmp (argv[1], "--float-copy") == 0)
        return floatCopy (argv[2], argv[3]);
    if (argc == 3)
        return compare (argv[1], argv[2], 0.0);
    if (argc == 5 && std::strcmp (argv[1], "--tolerance") == 0)
        return compare (argv[3], argv[4], std::strtod (argv[2], nullptr));
    std::fprintf (stderr, "usage: kelvor-audio-diff [--tolerance X] A B\n       kelvor-audio-diff --float-copy IN OUT.wav\n");
    return 2;
}
