// SoundFileReader and SoundFileWriter for the Windows build, which has no
// libsndfile: RIFF WAVE files only (PCM 8, 16, 24 and 32 bits, 32- and 64-bit
// float, plain or WAVE_FORMAT_EXTENSIBLE), read and written with the scaling
// libsndfile uses, so that a render reads the same samples on both systems:
// an integer sample s of n bits reads as s / 2^(n-1); a float written to n
// bits is scaled by 2^(n-1) - 1 and rounded to nearest.

#include "render/SoundFile.h"

#include "render/RenderError.h"
#include "sys/Paths.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

namespace render
{
namespace
{
// libsndfile's format numbers, which the interface passes on.
constexpr int kContainerWav = 0x010000;
// libsndfile subtype codes for the sample formats handled here. bitsOf and the reader's tag
// mapping translate between these and the bit depths stored in the file.
constexpr int kPcm16 = 0x0002, kPcm24 = 0x0003, kPcm32 = 0x0004, kPcmU8 = 0x0005, kFloat = 0x0006, kDouble = 0x0007;

// Format tags found in a WAV fmt chunk: integer PCM, IEEE float, and the extensible form, whose
// real tag sits in its sub-format.
constexpr uint16_t kTagPcm = 1, kTagFloat = 3, kTagExtensible = 0xFFFE;

// Assembles a little-endian value from the bytes, lowest byte first, whatever the host's byte
// order; le16 does the same with two bytes.
uint32_t le32 (const unsigned char* p) { return (uint32_t) p[0] | (uint32_t) p[1] << 8 | (uint32_t) p[2] << 16 | (uint32_t) p[3] << 24; }
uint16_t le16 (const unsigned char* p) { return (uint16_t) (p[0] | p[1] << 8); }

// Appends v as four little-endian bytes, and put16 below as two. Header and sample data are built
// this way in a string before one write.
void put32 (std::string& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back ((char) (v >> (8 * i)));
}
void put16 (std::string& out, uint16_t v)
{
    out.push_back ((char) v);
    out.push_back ((char) (v >> 8));
}

// Storage width in bits of a subtype; 0 for any code not listed, which makes the caller's byte
// width 0.
int bitsOf (int subtype)
{
    switch (subtype)
    {
        case kPcmU8: return 8;
        case kPcm16: return 16;
        case kPcm24: return 24;
        case kPcm32:
        case kFloat: return 32;
        case kDouble: return 64;
        default: return 0;
    }
}
} // namespace

/// An open WAV file: where its samples are and how they are stored.
class WavStream
{
public:
    std::fstream stream;
    int subtype = 0;
    int channels = 0;
    // Width of one channel's sample; a frame is channels times this many bytes.
    int bytesPerSample = 0;
    int64_t framesLeft = 0;  // reading: frames not yet read
    uint64_t dataBytes = 0;  // writing: sample bytes written
};

// Walks the RIFF chunks until the data chunk. On success handle owns the WavStream, positioned at
// the first sample byte. Any failure throws RenderError, and the unique_ptr frees the stream.
SoundFileReader::SoundFileReader (const std::string& path) : file (path)
{
    std::error_code ec;
    const std::filesystem::path where = sys::pathFromUtf8 (path);
    if (! std::filesystem::exists (where, ec))
        throw RenderError ("input file \"" + path + "\" does not exist");
    auto wav = std::make_unique<WavStream>();
    wav->stream.open (where, std::ios::in | std::ios::binary);
    const auto fail = [&] (const std::string& why) { return RenderError ("cannot read input file \"" + path + "\": " + why); };
    if (! wav->stream)
        throw fail ("it cannot be opened");
    // On failure this overload returns the all-ones value, so present below comes out huge and the
    // data chunk's own size is used.
    const uint64_t fileSize = std::filesystem::file_size (where, ec);

    unsigned char riff[12];
    if (! wav->stream.read ((char*) riff, 12) || std::memcmp (riff, "RIFF", 4) != 0 || std::memcmp (riff + 8, "WAVE", 4) != 0)
        throw fail ("this build reads WAV files only");
    bool haveFormat = false;
    uint16_t tag = 0, bits = 0, blockAlign = 0;
    for (;;)
    {
        unsigned char chunk[8];
        if (! wav->stream.read ((char*) chunk, 8))
            throw fail ("no audio data in the file");
        const uint32_t size = le32 (chunk + 4);
        // start is the offset of the chunk's body, just past its 8-byte header; both the skip
        // below and the truncation check count from it.
        const uint64_t start = (uint64_t) wav->stream.tellg();
        if (std::memcmp (chunk, "fmt ", 4) == 0)
        {
            // At most 40 bytes are read. The rest of a longer fmt chunk is skipped by the seek at
            // the loop's end, and bytes a shorter chunk lacks stay zero.
            unsigned char fmt[40] = {};
            if (size < 16 || ! wav->stream.read ((char*) fmt, std::min<uint32_t> (size, sizeof (fmt))))
                throw fail ("a broken format chunk");
            tag = le16 (fmt);
            channelCount = le16 (fmt + 2);
            rate = (int) le32 (fmt + 4);
            blockAlign = le16 (fmt + 12);
            bits = le16 (fmt + 14);
            // In WAVE_FORMAT_EXTENSIBLE the sub-format GUID starts at offset 24. Its first two
            // bytes give tag 1 or 3, which then selects the subtype as for a plain header.
            if (tag == kTagExtensible && size >= 26)
                tag = le16 (fmt + 24); // the sub-format's GUID starts with the plain tag
            haveFormat = true;
        }
        else if (std::memcmp (chunk, "data", 4) == 0)
        {
            if (! haveFormat)
                throw fail ("the audio data comes before its format");
            // Tag and bit depth together pick the subtype; a depth not listed gives 0, which is
            // rejected below.
            if (tag == kTagPcm)
                subtypeFormat = bits == 8 ? kPcmU8 : bits == 16 ? kPcm16 : bits == 24 ? kPcm24 : bits == 32 ? kPcm32 : 0;
            else if (tag == kTagFloat)
                subtypeFormat = bits == 32 ? kFloat : bits == 64 ? kDouble : 0;
            if (subtypeFormat == 0)
                throw fail ("a sample format this build does not read");
            // blockAlign must be exactly one sample width per channel, e.g. 6 for stereo 24-bit,
            // so samples padded into wider containers are refused.
            if (channelCount < 1 || rate < 1 || blockAlign != channelCount * (bits / 8))
                throw RenderError ("input file \"" + path + "\" has no audio channels");
            // A size larger than what the file holds (a recording cut short) counts what is there.
            const uint64_t present = fileSize > start ? fileSize - start : 0;
            // Only whole frames count. A 6000-byte data chunk with blockAlign 6 gives 1000 frames.
            // If only 3001 bytes follow start, it gives 500 and the last byte is ignored.
            frameCount = (int64_t) (std::min<uint64_t> (size, present) / blockAlign);
            wav->subtype = subtypeFormat;
            wav->channels = channelCount;
            wav->bytesPerSample = bits / 8;
            wav->framesLeft = frameCount;
            // Ownership passes to the reader here, with the stream at the first sample byte, where
            // read() starts decoding.
            handle = wav.release();
            return;
        }
        // Skips any other chunk. RIFF pads odd-sized bodies to an even length, so a 7-byte chunk
        // advances 8.
        wav->stream.seekg ((std::streamoff) (start + size + (size & 1)));
        if (! wav->stream)
            throw fail ("no audio data in the file");
    }
}

SoundFileReader::~SoundFileReader() { delete handle; }

// Decodes up to count frames from the stream position into interleaved and returns how many it
// decoded: 0 at the end or when count is 0 or less. interleaved must hold that many frames times
// channels floats.
int64_t SoundFileReader::read (float* interleaved, int64_t count)
{
    const int64_t frames = std::min (count, handle->framesLeft);
    if (frames <= 0)
        return 0;
    const size_t samples = (size_t) frames * (size_t) handle->channels;
    std::vector<unsigned char> raw (samples * (size_t) handle->bytesPerSample);
    // A short read throws before framesLeft is reduced.
    if (! handle->stream.read ((char*) raw.data(), (std::streamsize) raw.size()))
        throw RenderError ("cannot read input file \"" + file + "\": the file ended early");
    handle->framesLeft -= frames;
    const unsigned char* p = raw.data();
    for (size_t i = 0; i < samples; ++i, p += handle->bytesPerSample)
    {
        switch (handle->subtype)
        {
            // Unsigned 8-bit centres on 128: byte 0 reads -1.0, 128 reads 0 and 255 reads 127/128.
            case kPcmU8: interleaved[i] = (float) ((int) p[0] - 128) * (1.0f / 128.0f); break;
            // 0x8000 reads -1.0 and 0x7FFF reads 32767/32768.
            case kPcm16: interleaved[i] = (float) (int16_t) le16 (p) * (1.0f / 32768.0f); break;
            // The three bytes fill the top 24 bits of a 32-bit word, so the cast carries the sign.
            // Dividing by 2^31 then equals s / 2^23; e.g. bytes 00 00 80 read -1.0.
            case kPcm24: interleaved[i] = (float) (int32_t) (((uint32_t) p[0] << 8 | (uint32_t) p[1] << 16 | (uint32_t) p[2] << 24)) * (1.0f / 2147483648.0f); break;
            case kPcm32: interleaved[i] = (float) (int32_t) le32 (p) * (1.0f / 2147483648.0f); break;
            case kFloat:
            {
                // Float samples are copied bit for bit, so values beyond plus or minus 1 keep
                // their value.
                const uint32_t bits = le32 (p);
                std::memcpy (&interleaved[i], &bits, 4);
                break;
            }
            // Only kDouble reaches here, because the constructor accepts just the six subtypes
            // these cases cover; the value is narrowed to float.
            default:
            {
                const uint64_t bits = (uint64_t) le32 (p) | (uint64_t) le32 (p + 4) << 32;
                double d;
                std::memcpy (&d, &bits, 8);
                interleaved[i] = (float) d;
            }
        }
    }
    return frames;
}

// Lowercases the extension, so ".WAV" and ".wav" both match; any other extension, or none, gives
// 0. The constructor calls it with formatName, not the output path.
int SoundFileWriter::containerFor (const std::string& path)
{
    std::string ext = std::filesystem::path (path).extension().string();
    std::transform (ext.begin(), ext.end(), ext.begin(), [] (unsigned char c) { return (char) std::tolower (c); });
    return ext == ".wav" ? kContainerWav : 0;
}

SoundFileWriter::SoundFileWriter (const std::string& path, const std::string& formatName, int sampleRate, int preferredSubtype)
    : file (path)
{
    if (containerFor (formatName) == 0)
        throw RenderError ("cannot tell the output format from \"" + formatName + "\": this build writes WAV files, name it .wav");
    auto wav = std::make_unique<WavStream>();
    // Only 16-bit, 24-bit and 32-bit float are written; any other request falls back to 24-bit
    // PCM. The file always has two channels.
    wav->subtype = (preferredSubtype == kPcm16 || preferredSubtype == kPcm24 || preferredSubtype == kFloat) ? preferredSubtype : kPcm24;
    wav->channels = 2;
    wav->bytesPerSample = bitsOf (wav->subtype) / 8;
    wav->stream.open (sys::pathFromUtf8 (path), std::ios::out | std::ios::binary | std::ios::trunc);
    if (! wav->stream)
        throw RenderError ("cannot write output file \"" + path + "\"");
    // The header; its sizes are filled in by close().
    const uint16_t blockAlign = (uint16_t) (2 * wav->bytesPerSample);
    std::string header = "RIFF";
    put32 (header, 0);
    header += "WAVEfmt ";
    put32 (header, 16);
    put16 (header, wav->subtype == kFloat ? kTagFloat : kTagPcm);
    put16 (header, 2);
    put32 (header, (uint32_t) sampleRate);
    // The byte rate is sampleRate times blockAlign, e.g. 48000 times 6 gives 288000 for stereo
    // 24-bit.
    put32 (header, (uint32_t) sampleRate * blockAlign);
    put16 (header, blockAlign);
    put16 (header, (uint16_t) (8 * wav->bytesPerSample));
    header += "data";
    put32 (header, 0);
    if (! wav->stream.write (header.data(), (std::streamsize) header.size()))
        throw RenderError ("cannot write output file \"" + path + "\"");
    handle = wav.release();
}

SoundFileWriter::~SoundFileWriter() { delete handle; }

// Appends frames stereo frames, read from 2 times frames floats, in the chosen subtype after what
// is already written. handle must still be open, so this comes before close().
void SoundFileWriter::write (const float* interleavedStereo, int64_t frames)
{
    std::string out;
    out.reserve ((size_t) frames * 2 * (size_t) handle->bytesPerSample);
    // As libsndfile: the product in single precision, rounded to nearest
    // (ties to even); beyond full scale clipped (libsndfile would wrap).
    const auto scaled = [] (float x, float fullScale) {
        if (std::isnan (x))
            return (int32_t) 0;
        // The range is uneven: for 16 bits it is -32768 to 32767. An input of 1.0 writes 32767 and
        // -1.0 writes -32767. An input of -1.5 gives -49150.5, which rounds to -49150 and clamps
        // to -32768. nearbyint follows the current rounding mode, nearest-even by default.
        return (int32_t) std::clamp (std::nearbyint (x * fullScale), -fullScale - 1.0f, fullScale);
    };
    for (int64_t i = 0; i < frames * 2; ++i)
    {
        const float x = interleavedStereo[i];
        if (handle->subtype == kFloat)
        {
            uint32_t bits;
            std::memcpy (&bits, &x, 4);
            put32 (out, bits);
        }
        else if (handle->subtype == kPcm16)
            put16 (out, (uint16_t) scaled (x, 32767.0f));
        else
        {
            // The low three bytes of the two's complement value go out little-endian, so -1 writes
            // FF FF FF.
            const uint32_t v = (uint32_t) scaled (x, 8388607.0f);
            out.push_back ((char) v);
            out.push_back ((char) (v >> 8));
            out.push_back ((char) (v >> 16));
        }
    }
    if (! handle->stream.write (out.data(), (std::streamsize) out.size()))
        throw RenderError ("cannot write output file \"" + file + "\"");
    handle->dataBytes += out.size();
    // The check follows the write, so the bytes that crossed the bound are already in the file
    // when it throws.
    if (handle->dataBytes > 0xFFFFFFF0u)
        throw RenderError ("cannot write output file \"" + file + "\": a WAV file holds at most 4 GB");
}

// Patches both sizes and closes the stream; a repeat call returns at once. Without close() the
// destructor deletes the stream with both size fields still zero. The RIFF size is 36 plus the
// data bytes, e.g. 6036 for 6000.
void SoundFileWriter::close()
{
    if (handle == nullptr)
        return;
    std::string riffSize, dataSize;
    put32 (riffSize, (uint32_t) (36 + handle->dataBytes));
    put32 (dataSize, (uint32_t) handle->dataBytes);
    handle->stream.seekp (4);
    handle->stream.write (riffSize.data(), 4);
    handle->stream.seekp (40);
    handle->stream.write (dataSize.data(), 4);
    handle->stream.close();
    // A failed seek or write above also leaves failbit set, so it is reported here, after the
    // handle has been released.
    const bool ok = ! handle->stream.fail();
    delete handle;
    handle = nullptr;
    if (! ok)
        throw RenderError ("cannot complete output file \"" + file + "\"");
}
} // namespace render
