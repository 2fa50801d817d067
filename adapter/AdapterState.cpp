/*
 * Turns the core's state into the block a host saves, and turns such a block back into core state,
 * for the layouts the header describes. readState hands the block to readBlock, which picks a
 * reader from the layout and the leading magic. The AAX and foreign-program readers first refresh
 * a RecordBuffer from the core, overwrite the values the block supplies, and give the whole record
 * to the core as its bank chunk. The trailer reader instead passes a checkedBankFile copy to
 * JUCE's hosting. writeState goes the other way, and every multi-byte field of a block is
 * big-endian while the record itself is little-endian.
 */
#include "adapter/AdapterState.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace kelvor::adapter
{
namespace
{
// ---- byte order ----

uint32_t readBigEndian (const uint8_t* p) noexcept
{
    // Assembles the bytes most significant first, whatever the machine's own order; the int and
    // float readers below reinterpret these same bits.
    return ((uint32_t) p[0] << 24) | ((uint32_t) p[1] << 16) | ((uint32_t) p[2] << 8) | (uint32_t) p[3];
}

int32_t readBigEndianInt (const uint8_t* p) noexcept { return (int32_t) readBigEndian (p); }
float readBigEndianFloat (const uint8_t* p) noexcept { return std::bit_cast<float> (readBigEndian (p)); }

void writeBigEndian (uint8_t* p, uint32_t v) noexcept
{
    p[0] = (uint8_t) (v >> 24);
    p[1] = (uint8_t) (v >> 16);
    p[2] = (uint8_t) (v >> 8);
    p[3] = (uint8_t) v;
}

void appendBigEndian (std::vector<uint8_t>& out, uint32_t v)
{
    uint8_t b[4];
    writeBigEndian (b, v);
    out.insert (out.end(), b, b + 4);
}

// Puts the first character in the most significant byte, so the result equals readBigEndian of the
// same four characters as stored in a file.
constexpr uint32_t fourCC (const char (&c)[5]) noexcept
{
    return ((uint32_t) (uint8_t) c[0] << 24) | ((uint32_t) (uint8_t) c[1] << 16) | ((uint32_t) (uint8_t) c[2] << 8)
           | (uint32_t) (uint8_t) c[3];
}

constexpr uint32_t byteSwapped (uint32_t v) noexcept
{
    return (v >> 24) | ((v >> 8) & 0xff00u) | ((v << 8) & 0xff0000u) | (v << 24);
}

/// JUCE compares the VST 2 file magics in either byte order; so do we.
bool magicAt (const uint8_t* p, const char (&name)[5]) noexcept
{
    const uint32_t v = readBigEndian (p);
    // A tag stored in the other byte order reads back reversed, which byteSwapped undoes for the
    // comparison.
    return v == fourCC (name) || v == byteSwapped (fourCC (name));
}

/// The text at `p` up to its first zero, at most `field` bytes.
std::string_view terminatedText (const uint8_t* p, size_t field) noexcept
{
    const auto* text = reinterpret_cast<const char*> (p);
    // memchr never looks past `field`, so a field with no zero yields all `field` bytes instead of
    // running into the data that follows.
    const auto* end = static_cast<const char*> (std::memchr (text, 0, field));
    return { text, end != nullptr ? (size_t) (end - text) : field };
}

// ---- layout constants ----

constexpr char kTrailerMagic[] = "TOLV";
// The trailer is a big-endian program number followed by the four magic characters.
constexpr size_t kTrailerBytes = 8;
// readBlock's floor: the tag checks at offsets 0 and 4 and the trailer's eight bytes at the end
// all rely on it.
constexpr size_t kMinimumBlock = 8;

// VST 2 program file without its first four bytes (foreign program form).
constexpr size_t kForeignNameOffset = 24;
constexpr size_t kForeignNameBytes = 28;
constexpr size_t kForeignValuesOffset = 52;

// VST3 SDK container and the opaque-chunk bank inside it.
constexpr size_t kContainerHeader = 8;
// The opaque chunk's size, a big-endian int32 just before the chunk at kBankHeader, as in the FBCh
// header read by checkedBankFile.
constexpr size_t kBankChunkSizeOffset = 156;
constexpr size_t kBankHeader = 160;

// AAX block.
constexpr size_t kAaxHeader = 16;
constexpr size_t kAaxNameBytes = 64;
constexpr size_t kAaxTailBytes = 64;
// writeAax returns an empty block rather than build one larger than 128 MiB.
constexpr uint64_t kMaxWrittenBlock = 128u * 1024u * 1024u;

// VST 2 bank and program files as JUCE's hosting reads them.
constexpr size_t kFxMinimum = 28;        // JUCE's own lower bound
constexpr size_t kFxBankHeader = 156;    // "FxBk": header up to the first program
constexpr size_t kFxProgramHeader = 56;  // "FxCk": header up to the values
constexpr size_t kFxProgramCountOffset = 24;
constexpr size_t kFxProgramNameOffset = 28;
constexpr size_t kFxNameBytes = 28;
constexpr size_t kFxChunkBankHeader = 160; // "FBCh": header up to the chunk
constexpr size_t kFxChunkProgramHeader = 60; // "FPCh": header up to the chunk
constexpr size_t kFxChunkProgramNameOffset = 28;

// Bounds a count reported by the core to the record's 256 value slots; a negative count gives 0.
int clampCount (int n) noexcept { return std::clamp (n, 0, (int) RecordBuffer::kValues); }

// Zeroes the last byte of a 28-byte name field, so a reader of the name stops inside the field.
void terminateName (std::vector<uint8_t>& file, size_t nameOffset) { file[nameOffset + kFxNameBytes - 1] = 0; }

Restored readBlock (StateLayout layout, const uint8_t* data, size_t size, CoreState& core, RecordBuffer& record,
                    bool insideContainer);

Restored readForeignProgram (const uint8_t* data, size_t size, CoreState& core, RecordBuffer& record)
{
    // The name field (24..51) must be whole; after that, values are read only as far as the block
    // reaches.
    if (size < kForeignValuesOffset)
        return Restored::nothing;

    // Filling the record from the core first means slots the program file does not supply keep the
    // core's current contents.
    loadRecordFromCore (core, record);
    record.setName (terminatedText (data + kForeignNameOffset, kForeignNameBytes));
    const size_t limit = (size_t) clampCount (core.numParameters());
    // Stops at the core's parameter count (at most 256) or at the last whole float, whichever
    // comes first; e.g. size 60 gives two values, at 52 and 56.
    for (size_t k = 0; k < limit && kForeignValuesOffset + 4 * (k + 1) <= size; ++k)
        record.setValue (k, readBigEndianFloat (data + kForeignValuesOffset + 4 * k));
    core.setBankChunk (record.data(), RecordBuffer::kBytes);
    return Restored::foreignProgram;
}

Restored readContainer (StateLayout layout, const uint8_t* data, size_t size, CoreState& core, RecordBuffer& record)
{
    // The size field at offset 4 gives the length of what precedes the bank, and adding it in 64
    // bits keeps a large value from wrapping. E.g. a field of 40 puts the bank at 48 and its chunk
    // size at 204.
    const uint64_t bankStart = kContainerHeader + (uint64_t) readBigEndian (data + 4);
    if (bankStart + kBankHeader > size)
        return Restored::nothing;

    const int32_t chunkSize = readBigEndianInt (data + bankStart + kBankChunkSizeOffset);
    if (chunkSize < 0)
        return Restored::nothing;

    // Cannot underflow, since the check above ensures bankStart + kBankHeader <= size.
    const uint64_t available = size - bankStart - kBankHeader;
    // A chunk size larger than what follows is cut to the remaining bytes rather than rejected.
    const size_t length = (size_t) std::min ((uint64_t) chunkSize, available);
    // Passing true stops a container nested in the chunk from being opened again, so the recursion
    // is at most one level deep.
    return readBlock (layout, data + bankStart + kBankHeader, length, core, record, true);
}

Restored readWithOrWithoutTrailer (const uint8_t* data, size_t size, CoreState& core)
{
    // readBlock guarantees at least eight bytes, so the last four are in range.
    if (std::memcmp (data + size - 4, kTrailerMagic, 4) != 0)
    {
        // A bare chunk: only a block that holds at least one whole record can
        // be the core's chunk.
        if (size < RecordBuffer::kBytes)
            return Restored::nothing;
        core.setBankChunk (data, size);
        return Restored::bareChunk;
    }

    Restored result = Restored::nothing;
    // Read before the size test: a block of exactly eight bytes is only a trailer, and no bank
    // file is checked.
    const int32_t program = readBigEndianInt (data + size - kTrailerBytes);
    if (size > kTrailerBytes)
    {
        // The bank file is everything before the trailer. Passing the core's current program lets
        // checkedBankFile also cover the program JUCE restores last.
        const std::vector<uint8_t> bank = checkedBankFile (data, size - kTrailerBytes, core.currentProgram());
        if (! bank.empty())
        {
            core.loadBankFile (bank.data(), bank.size());
            result = Restored::bankFile;
        }
    }
    // Applied after the bank file, so the trailer's program is the one left current; it is applied
    // even when the bank file was rejected.
    if (program >= 0 && program < core.numPrograms())
    {
        core.setCurrentProgram (program);
        if (result == Restored::nothing)
            result = Restored::programOnly;
    }
    return result;
}

Restored readAax (const uint8_t* data, size_t size, CoreState& core, RecordBuffer& record)
{
    if (size < kAaxHeader)
        return Restored::nothing;

    const int32_t program = readBigEndianInt (data + 4);
    const int32_t valueCount = readBigEndianInt (data + 8);
    const int32_t programCount = readBigEndianInt (data + 12);
    // A value count of zero is allowed, but at least one program is required so that a first entry
    // exists to read.
    if (valueCount < 0 || programCount < 1)
        return Restored::nothing;

    const uint64_t entryBytes = kAaxNameBytes + 4 * (uint64_t) valueCount;
    // Dividing instead of multiplying keeps the test free of overflow; entryBytes is at least 64.
    // E.g. P=256, R=1 needs 16 + 1088 = 1104 bytes.
    if ((uint64_t) programCount > (size - kAaxHeader) / entryBytes)
        return Restored::nothing; // the counts claim more than the block holds

    // The core has one program: the first entry is the one that is applied.
    loadRecordFromCore (core, record);
    const uint8_t* entry = data + kAaxHeader;
    record.setName (terminatedText (entry, kAaxNameBytes));
    // Values beyond 256 are skipped, and slots beyond valueCount keep what loadRecordFromCore put
    // there.
    const size_t limit = std::min ((size_t) valueCount, RecordBuffer::kValues);
    for (size_t k = 0; k < limit; ++k)
        record.setValue (k, readBigEndianFloat (entry + kAaxNameBytes + 4 * k));
    core.setBankChunk (record.data(), RecordBuffer::kBytes);

    // An out-of-range program number is ignored, while the values already given to the core stay.
    if (program >= 0 && program < core.numPrograms())
        core.setCurrentProgram (program);
    return Restored::aaxTable;
}

Restored readBlock (StateLayout layout, const uint8_t* data, size_t size, CoreState& core, RecordBuffer& record,
                    bool insideContainer)
{
    if (data == nullptr || size < kMinimumBlock)
        return Restored::nothing;

    if (layout == StateLayout::aax)
        return readAax (data, size, core, record);

    if (layout == StateLayout::vst3)
    {
        // The foreign program form is tried before the container, and both only for the VST3
        // layout; other layouts go straight to the trailer reader.
        if (readBigEndian (data + 4) == fourCC ("FxCk"))
            return readForeignProgram (data, size, core, record);
        if (readBigEndian (data) == fourCC ("VstW"))
            return insideContainer ? Restored::nothing : readContainer (layout, data, size, core, record);
    }
    return readWithOrWithoutTrailer (data, size, core);
}

std::vector<uint8_t> writeAax (CoreState& core, RecordBuffer& record)
{
    const int program = core.currentProgram();
    // Negative counts from the core count as zero, and with no programs the block is just the
    // 16-byte header and the 64-byte tail.
    const uint64_t valueCount = (uint64_t) std::max (core.numParameters(), 0);
    const uint64_t programCount = (uint64_t) std::max (core.numPrograms(), 0);
    // Each entry is 64 + 4P = 4(P + 16) bytes, plus the 16-byte header and 64-byte tail: 4 * 1 *
    // (256 + 16) + 80 = 1168 for P=256, R=1.
    const uint64_t total = 4 * programCount * (valueCount + 16) + 80;
    if (total > kMaxWrittenBlock)
        return {};

    // Zero-filled, so the name padding, its terminator and the tail need no writes.
    std::vector<uint8_t> out ((size_t) total, 0);
    std::memcpy (out.data(), "vlot", 4);
    writeBigEndian (out.data() + 4, (uint32_t) program);
    writeBigEndian (out.data() + 8, (uint32_t) valueCount);
    writeBigEndian (out.data() + 12, (uint32_t) programCount);

    // Every entry repeats the same name and values, taken from the record as the core holds it
    // now.
    loadRecordFromCore (core, record);
    const std::string name = record.name();
    const uint64_t entryBytes = kAaxNameBytes + 4 * valueCount;
    for (uint64_t i = 0; i < programCount; ++i)
    {
        uint8_t* entry = out.data() + kAaxHeader + i * entryBytes;
        // name() yields at most 31 bytes, so it fits the 64-byte field with zeros after it.
        std::memcpy (entry, name.data(), name.size());
        for (uint64_t k = 0; k < valueCount; ++k)
        {
            // Parameters past the record's 256 slots are written as zero.
            const float v = k < RecordBuffer::kValues ? record.value ((size_t) k) : 0.0f;
            writeBigEndian (entry + kAaxNameBytes + 4 * k, std::bit_cast<uint32_t> (v));
        }
    }
    static_assert (kAaxTailBytes == 64); // the zero tail is already in place
    return out;
}
} // namespace

// ---------------------------------------------------------------- RecordBuffer

float RecordBuffer::value (size_t k) const noexcept
{
    if (k >= kValues)
        return 0.0f;
    const uint8_t* p = bytes.data() + 4 * k;
    // The record's floats are little-endian, unlike the big-endian fields of the saved blocks.
    const uint32_t bits = (uint32_t) p[0] | ((uint32_t) p[1] << 8) | ((uint32_t) p[2] << 16) | ((uint32_t) p[3] << 24);
    return std::bit_cast<float> (bits);
}

void RecordBuffer::setValue (size_t k, float v) noexcept
{
    if (k >= kValues)
        return;
    const uint32_t bits = std::bit_cast<uint32_t> (v);
    uint8_t* p = bytes.data() + 4 * k;
    p[0] = (uint8_t) bits;
    p[1] = (uint8_t) (bits >> 8);
    p[2] = (uint8_t) (bits >> 16);
    p[3] = (uint8_t) (bits >> 24);
}

std::string RecordBuffer::name() const
{
    // Reading at most 31 bytes means the field's last byte never becomes part of the name.
    return std::string (terminatedText (bytes.data() + kValues * 4, kNameBytes - 1));
}

void RecordBuffer::setName (std::string_view text) noexcept
{
    uint8_t* field = bytes.data() + kValues * 4;
    // Clearing the whole field first leaves the name zero-terminated, with no bytes of the
    // previous name behind.
    std::memset (field, 0, kNameBytes);
    // find gives npos when the text holds no zero, which then loses to the other bounds; e.g. a
    // 40-character text keeps its first 31.
    const size_t n = std::min ({ text.size(), text.find ('\0'), kNameBytes - 1 });
    if (n > 0)
        std::memcpy (field, text.data(), n);
}

void RecordBuffer::assign (const uint8_t* data) noexcept { std::memcpy (bytes.data(), data, kBytes); }

// ---------------------------------------------------------------- state

void loadRecordFromCore (CoreState& core, RecordBuffer& record)
{
    const std::vector<uint8_t> chunk = core.bankChunk();
    // A chunk of at least one record is used as is (its first 1056 bytes). Anything shorter is
    // ignored, and the record is built from the parameters and the program name instead.
    if (chunk.size() >= RecordBuffer::kBytes)
    {
        record.assign (chunk.data());
        return;
    }
    const int count = clampCount (core.numParameters());
    for (int k = 0; k < (int) RecordBuffer::kValues; ++k)
        record.setValue ((size_t) k, k < count ? core.parameter (k) : 0.0f);
    record.setName (core.programName());
}

std::vector<uint8_t> writeState (StateLayout layout, CoreState& core, RecordBuffer& record)
{
    if (layout == StateLayout::aax)
        return writeAax (core, record);

    std::vector<uint8_t> block = core.saveBankFile();
    const int program = core.currentProgram();
    // The trailer is added only for a program number readState would accept. Without it, reading
    // the block back takes the bare-chunk path.
    if (program >= 0 && program < core.numPrograms())
    {
        appendBigEndian (block, (uint32_t) program);
        block.insert (block.end(), kTrailerMagic, kTrailerMagic + 4);
    }
    return block;
}

Restored readState (StateLayout layout, const uint8_t* data, size_t size, CoreState& core, RecordBuffer& record)
{
    return readBlock (layout, data, size, core, record, false);
}

std::vector<uint8_t> checkedBankFile (const uint8_t* data, size_t size, int currentProgram)
{
    // Every kind needs at least 28 bytes and the CcnK magic at offset 0; the kind tag follows at
    // offset 8.
    if (data == nullptr || size < kFxMinimum || ! magicAt (data, "CcnK"))
        return {};

    // The copy is what gets patched with name terminators and returned; the input is left as it
    // is.
    std::vector<uint8_t> file (data, data + size);
    const uint8_t* kind = data + 8;

    if (magicAt (kind, "FxBk"))
    {
        // JUCE reads the first program's value count, then restores programs
        // 0 .. count - 1 and, last, the current program, each of the first
        // program's length.
        if (size < kFxBankHeader + kFxProgramHeader || currentProgram < 0)
            return {};
        const int32_t programCount = readBigEndianInt (data + 24);
        const int32_t valueCount = readBigEndianInt (data + kFxBankHeader + kFxProgramCountOffset);
        if (programCount < 0 || valueCount < 0)
            return {};
        // Every program is taken to have the first program's length: a 56-byte header plus four
        // bytes per value, e.g. 72 bytes for four values.
        const uint64_t programBytes = kFxProgramHeader + 4 * (uint64_t) valueCount;
        // These are the programs JUCE will touch: all the listed ones, plus the current program
        // when it lies past them. E.g. 3 programs with current program 5 need 6.
        const uint64_t touched = std::max ((uint64_t) programCount, (uint64_t) currentProgram + 1);
        // Division avoids overflow, and programBytes is at least 56.
        if (touched > (size - kFxBankHeader) / programBytes)
            return {};
        for (uint64_t j = 0; j < touched; ++j)
        {
            const size_t start = kFxBankHeader + (size_t) (j * programBytes);
            const int32_t n = readBigEndianInt (data + start + kFxProgramCountOffset);
            // No program's own value count may exceed the first program's, or reading it would
            // leave its slot.
            if (n < 0 || n > valueCount)
                return {};
            terminateName (file, start + kFxProgramNameOffset);
        }
        return file;
    }
    if (magicAt (kind, "FxCk"))
    {
        if (size < kFxProgramHeader)
            return {};
        const int32_t n = readBigEndianInt (data + kFxProgramCountOffset);
        // The value count at offset 24 must fit: 56 + 4n bytes in all.
        if (n < 0 || kFxProgramHeader + 4 * (uint64_t) n > size)
            return {};
        terminateName (file, kFxProgramNameOffset);
        return file;
    }
    if (magicAt (kind, "FBCh"))
    {
        if (size < kFxChunkBankHeader)
            return {};
        // The chunk size is the int32 just before the chunk, at offset 156.
        const int32_t n = readBigEndianInt (data + kFxChunkBankHeader - 4);
        if (n < 0 || kFxChunkBankHeader + (uint64_t) n > size)
            return {};
        return file;
    }
    if (magicAt (kind, "FPCh"))
    {
        if (size < kFxChunkProgramHeader)
            return {};
        // The same rule holds for a program chunk, whose size sits at offset 56.
        const int32_t n = readBigEndianInt (data + kFxChunkProgramHeader - 4);
        if (n < 0 || kFxChunkProgramHeader + (uint64_t) n > size)
            return {};
        terminateName (file, kFxChunkProgramNameOffset);
        return file;
    }
    return {};
}
} // namespace kelvor::adapter
