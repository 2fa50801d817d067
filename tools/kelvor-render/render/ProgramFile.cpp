/*
 * Parses a single-program .fxp held in memory: the big-endian header is checked field by field
 * (magic, format, plug-in ID, value count) before any value is read, and each error names the
 * file. The values are big-endian float bits converted to host floats. readProgramFile loads a
 * whole file into bytes and hands them to parseProgramFile.
 */
#include "render/ProgramFile.h"

#include "host/Host.h"
#include "render/RenderError.h"
#include "sys/Paths.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

namespace render
{
namespace
{
constexpr size_t kHeaderBytes = 56; // magic, size, format, version, ID, plug-in version, count, 28-byte name
constexpr uint32_t kChunkMagic = 0x43636E4B; // "CcnK"
constexpr uint32_t kProgramOfValues = 0x4678436B; // "FxCk"
constexpr uint32_t kProgramChunk = 0x46504368;    // "FPCh"
constexpr uint32_t kMaxValues = 4096;

// Reads four bytes at `at` as a big-endian number; callers keep at + 4 within the buffer.
uint32_t bigAt (const std::vector<uint8_t>& b, size_t at)
{
    return ((uint32_t) b[at] << 24) | ((uint32_t) b[at + 1] << 16) | ((uint32_t) b[at + 2] << 8) | (uint32_t) b[at + 3];
}
} // namespace

ProgramFile parseProgramFile (const std::vector<uint8_t>& bytes, int32_t pluginId, const std::string& fileName)
{
    const std::string quoted = "\"" + fileName + "\"";
    // Checking the size first makes every header read (offsets 0 to 55) fall within the buffer.
    if (bytes.size() < kHeaderBytes || bigAt (bytes, 0) != kChunkMagic)
        throw RenderError (quoted + " is not a VST preset file (no CcnK header)");
    const uint32_t format = bigAt (bytes, 8);
    if (format == kProgramChunk)
        throw RenderError (quoted + " holds an opaque program chunk; only presets of parameter values (FxCk) can be loaded");
    if (format != kProgramOfValues)
        throw RenderError (quoted + " is not a single-program preset (format " + host::fourCharText (format) + ")");
    if (bigAt (bytes, 16) != (uint32_t) pluginId)
        throw RenderError (quoted + " is a preset for another plug-in (ID " + host::fourCharText (bigAt (bytes, 16)) + ", expected "
                           + host::fourCharText ((uint32_t) pluginId) + ")");
    const uint32_t count = bigAt (bytes, 24);
    // The size is at least kHeaderBytes here, so the subtraction cannot wrap; for example 64 bytes
    // declaring 3 values leave 8 < 12 and report 2 held. Bytes past the declared values are
    // ignored.
    if (count > kMaxValues || bytes.size() - kHeaderBytes < (size_t) count * 4)
        throw RenderError (quoted + " is truncated: it declares " + std::to_string (count) + " values but holds "
                           + std::to_string ((bytes.size() - kHeaderBytes) / 4));

    ProgramFile program;
    const char* name = reinterpret_cast<const char*> (bytes.data() + 28);
    // strnlen stops at the 28-byte field's end when the name has no terminator.
    program.name.assign (name, strnlen (name, 28));
    program.values.resize (count);
    for (uint32_t i = 0; i < count; ++i)
    {
        const uint32_t bits = bigAt (bytes, kHeaderBytes + 4 * (size_t) i);
        std::memcpy (&program.values[i], &bits, 4);
        // Infinities and NaNs are both refused.
        if (! std::isfinite (program.values[i]))
            throw RenderError (quoted + " holds a value that is not a number (parameter " + std::to_string (i) + ")");
    }
    return program;
}

ProgramFile readProgramFile (const std::string& path, int32_t pluginId)
{
    std::ifstream in (sys::pathFromUtf8 (path), std::ios::binary);
    if (! in)
        throw RenderError ("cannot open preset file \"" + path + "\"");
    const std::vector<uint8_t> bytes ((std::istreambuf_iterator<char> (in)), std::istreambuf_iterator<char>());
    // Only a hard read error counts; an empty file reads fine and is refused by the header check.
    if (in.bad())
        throw RenderError ("cannot read preset file \"" + path + "\"");
    return parseProgramFile (bytes, pluginId, path);
}
} // namespace render
