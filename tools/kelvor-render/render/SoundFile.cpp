/*
 * Wraps libsndfile for the render. The reader opens a file, records its channel count, rate, frame
 * count and sample subtype, and read streams interleaved float frames, returning a short count at
 * the end. The writer takes its container from one name and writes stereo to another path, using
 * the preferred subtype when the container accepts it, else 24-bit PCM. close flushes and reports
 * a failed close; each destructor closes a handle still open.
 */
#include "render/SoundFile.h"

#include "render/RenderError.h"

#include <sndfile.h>

#include <algorithm>
#include <filesystem>

namespace render
{
SoundFileReader::SoundFileReader (const std::string& path) : file (path)
{
    std::error_code ec;
    // Checked first so a missing file gets its own message rather than libsndfile's.
    if (! std::filesystem::exists (path, ec))
        throw RenderError ("input file \"" + path + "\" does not exist");
    SF_INFO info {};
    handle = sf_open (path.c_str(), SFM_READ, &info);
    if (handle == nullptr)
        throw RenderError ("cannot read input file \"" + path + "\": " + sf_strerror (nullptr));
    if (info.channels < 1 || info.samplerate < 1)
    {
        // The handle is closed here because a constructor that throws does not run the destructor.
        sf_close (handle);
        throw RenderError ("input file \"" + path + "\" has no audio channels");
    }
    channelCount = info.channels;
    rate = info.samplerate;
    frameCount = info.frames;
    // Only the sample subtype is kept, so the writer can combine it with another container.
    subtypeFormat = info.format & SF_FORMAT_SUBMASK;
}

SoundFileReader::~SoundFileReader()
{
    if (handle != nullptr)
        sf_close (handle);
}

int64_t SoundFileReader::read (float* interleaved, int64_t count)
{
    const sf_count_t got = sf_readf_float (handle, interleaved, count);
    // A short read is normal at the end of the file; it throws only when libsndfile also reports
    // an error.
    if (got < count && sf_error (handle) != SF_ERR_NO_ERROR)
        throw RenderError ("cannot read input file \"" + file + "\": " + sf_strerror (handle));
    return got;
}

int SoundFileWriter::containerFor (const std::string& path)
{
    std::string ext = std::filesystem::path (path).extension().string();
    // Lower-cased, so ".WAV" and ".Flac" match too.
    std::transform (ext.begin(), ext.end(), ext.begin(), [] (unsigned char c) { return (char) std::tolower (c); });
    if (ext == ".wav")
        return SF_FORMAT_WAV;
    if (ext == ".flac")
        return SF_FORMAT_FLAC;
    if (ext == ".aif" || ext == ".aiff")
        return SF_FORMAT_AIFF;
    return 0;
}

SoundFileWriter::SoundFileWriter (const std::string& path, const std::string& formatName, int sampleRate, int preferredSubtype)
    : file (path)
{
    // The format comes from formatName, not path, so a temporary name such as "out.wav.part" is
    // still written as WAV.
    const int container = containerFor (formatName);
    if (container == 0)
        throw RenderError ("cannot tell the output format from \"" + formatName + "\": name it .wav, .flac or .aiff");
    SF_INFO info {};
    info.samplerate = sampleRate;
    info.channels = 2;
    info.format = container | preferredSubtype;
    // For example a float subtype from a WAV input is not accepted by FLAC, so that output falls
    // back to 24-bit PCM.
    if (! sf_format_check (&info))
        info.format = container | SF_FORMAT_PCM_24;
    handle = sf_open (path.c_str(), SFM_WRITE, &info);
    if (handle == nullptr)
        throw RenderError ("cannot write output file \"" + path + "\": " + sf_strerror (nullptr));
}

SoundFileWriter::~SoundFileWriter()
{
    if (handle != nullptr)
        sf_close (handle);
}

void SoundFileWriter::write (const float* interleavedStereo, int64_t frames)
{
    // Any short write is treated as a failure.
    if (sf_writef_float (handle, interleavedStereo, frames) != frames)
        throw RenderError ("cannot write output file \"" + file + "\": " + sf_strerror (handle));
}

void SoundFileWriter::close()
{
    if (handle == nullptr)
        return;
    sf_write_sync (handle);
    const int result = sf_close (handle);
    // Cleared before the check, so neither a second close nor the destructor closes the handle
    // again, even when this close throws.
    handle = nullptr;
    if (result != 0)
        throw RenderError ("cannot complete output file \"" + file + "\": " + sf_error_number (result));
}
} // namespace render
