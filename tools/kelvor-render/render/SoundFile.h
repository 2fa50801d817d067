#pragma once
// Audio files: a reader that streams frames as floats and a writer that picks
// its format from the file name's extension. Through libsndfile; the Windows
// build (which has no libsndfile) reads and writes WAV files with its own
// code (SoundFileWav.cpp). Sample formats are named by libsndfile's subtype
// numbers on both.

#include <cstdint>
#include <string>

#ifdef _WIN32
namespace render
{
class WavStream;
}
using SoundHandle = render::WavStream;
#else
typedef struct sf_private_tag SNDFILE;
using SoundHandle = SNDFILE;
#endif

namespace render
{
class SoundFileReader
{
public:
    /// Throws RenderError when the file is missing or not a readable audio file.
    explicit SoundFileReader (const std::string& path);
    ~SoundFileReader();
    SoundFileReader (const SoundFileReader&) = delete;
    SoundFileReader& operator= (const SoundFileReader&) = delete;

    int channels() const noexcept { return channelCount; }
    int sampleRate() const noexcept { return rate; }
    int64_t frames() const noexcept { return frameCount; }
    int subtype() const noexcept { return subtypeFormat; }

    /// Reads up to `count` interleaved frames; returns how many were read.
    int64_t read (float* interleaved, int64_t count);

private:
    std::string file;
    SoundHandle* handle = nullptr;
    int channelCount = 0, rate = 0, subtypeFormat = 0;
    int64_t frameCount = 0;
};

class SoundFileWriter
{
public:
    /// Stereo at `sampleRate` into `path`; the container from the extension of
    /// `formatName` (.wav, .flac, .aif, .aiff), the sample format
    /// `preferredSubtype` when the container takes it, else 24-bit PCM.
    /// Throws RenderError.
    SoundFileWriter (const std::string& path, const std::string& formatName, int sampleRate, int preferredSubtype);
    ~SoundFileWriter();
    SoundFileWriter (const SoundFileWriter&) = delete;
    SoundFileWriter& operator= (const SoundFileWriter&) = delete;

    void write (const float* interleavedStereo, int64_t frames);
    /// Flushes and closes; throws when the file could not be completed.
    void close();

    /// The container format for a file name, or 0 when the extension is unknown.
    static int containerFor (const std::string& path);

private:
    std::string file;
    SoundHandle* handle = nullptr;
};
} // namespace render
