#pragma once
// The adapter's state block: what a VST3 or AAX host saves with a project and
// hands back on reopening. Plain C++ without JUCE, so that every reader can be
// tested cheaply under AddressSanitizer.
//
// Layouts (all integers of our own fields big-endian):
//
//   VST3 (every wrapper type except AAX):
//     the core's VST 2 bank file as JUCE's VST 2 hosting writes it
//     ("CcnK"/"FBCh" opaque-chunk bank, or "CcnK"/"FxBk" parameter bank),
//     then the core's current program (int32) and the characters "TOLV".
//
//   AAX:
//     0  "vlot" (ignored on reading)      4  current program
//     8  parameter count P                12 program count R
//     16 R entries of 64 + 4P bytes: a zero-terminated name in 64 bytes, then
//        P big-endian floats
//     then 64 zero bytes; 4R(P + 16) + 80 bytes in all (1168 for P=256, R=1).
//
// On reading, the VST3 path also accepts what VST3 hosts hand over for a
// project saved with a VST 2 build of the effect: a VST 2 program file without
// its first four bytes ("FxCk" at offset 4) and the VST3 SDK's "VstW"
// container around a VST 2 opaque-chunk bank.
//
// Every reader is bounded by the block's real size. What is short or
// inconsistent is rejected without touching the core (see readState).

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kelvor::adapter
{
/// One program in the core's chunk layout: 256 little-endian floats, then a
/// 32-byte zero-terminated name (at most 31 characters are used).
class RecordBuffer
{
public:
    static constexpr size_t kValues = 256;
    static constexpr size_t kNameBytes = 32;
    static constexpr size_t kBytes = kValues * 4 + kNameBytes; // 1056

    float value (size_t k) const noexcept;
    void setValue (size_t k, float v) noexcept;
    /// The name up to its terminating zero (at most 31 characters).
    std::string name() const;
    /// Stores at most 31 characters of `text` (up to a zero in it); the rest
    /// of the field is zero.
    void setName (std::string_view text) noexcept;

    /// Copies the first kBytes of `data` (which must hold that many).
    void assign (const uint8_t* data) noexcept;
    const uint8_t* data() const noexcept { return bytes.data(); }

private:
    std::array<uint8_t, kBytes> bytes {};
};

/// What the state code needs from the loaded core. The adapter implements it
/// over JUCE's hosted instance (HostedCoreState); tests use a fake.
class CoreState
{
public:
    virtual ~CoreState() = default;

    virtual int currentProgram() = 0;
    virtual int numPrograms() = 0;
    virtual int numParameters() = 0;
    virtual float parameter (int index) = 0;
    virtual std::string programName() = 0;

    /// The core's state as JUCE's VST 2 hosting writes it (a VST 2 bank file).
    virtual std::vector<uint8_t> saveBankFile() = 0;
    /// Hands a VST 2 bank or program file to JUCE's VST 2 hosting. The data has
    /// been checked by checkedBankFile: every field JUCE reads lies inside it.
    virtual void loadBankFile (const uint8_t* data, size_t size) = 0;

    /// The core's bank chunk (effGetChunk, index 0), copied; empty when it gives none.
    virtual std::vector<uint8_t> bankChunk() = 0;
    /// Gives the core a bank chunk (effSetChunk, index 0).
    virtual void setBankChunk (const uint8_t* data, size_t size) = 0;

    /// The adapter's (and so the core's) setCurrentProgram.
    virtual void setCurrentProgram (int program) = 0;
};

/// Which set of rules applies, from the wrapper type.
enum class StateLayout
{
    vst3,  ///< VST3 layout; also accepts the foreign program and container forms
    aax,   ///< AAX layout
    other  ///< VST3 layout only (standalone and other wrappers)
};

/// What a restore did (for callers and tests).
enum class Restored
{
    nothing,        ///< rejected: nothing reached the core
    foreignProgram, ///< a VST 2 program file's values went in through the record
    bareChunk,      ///< the block went to the core as its bank chunk
    bankFile,       ///< the bank file went to JUCE's hosting (and the program, if valid)
    programOnly,    ///< only the trailer's program number was applied
    aaxTable        ///< an AAX block went in through the record
};

/// Refreshes the record from the core: its bank chunk when that holds a whole
/// record, else its current parameter values and program name. Values the
/// state being read does not supply keep these.
void loadRecordFromCore (CoreState& core, RecordBuffer& record);

/// The state block for `layout` (empty when the core gives nothing to write).
std::vector<uint8_t> writeState (StateLayout layout, CoreState& core, RecordBuffer& record);

/// Restores from a block in any accepted form. Rejected (nothing applied):
/// blocks shorter than 8 bytes; a bare chunk shorter than one record; a
/// foreign program shorter than its 52-byte header; a container shorter than
/// its header, its bank header or with a negative chunk size; an AAX block
/// without a complete first entry, with a negative or zero count, or whose
/// counts claim more than the block holds. A trailer's bank file that JUCE
/// would read past its end is not handed on (the program number still is).
/// Truncated: AAX names beyond 31 characters, AAX values beyond 256, AAX
/// entries beyond the first (the core has one program); names without a
/// terminator in the bank file are cut to their field.
Restored readState (StateLayout layout, const uint8_t* data, size_t size, CoreState& core, RecordBuffer& record);

/// A copy of a VST 2 bank or program file that JUCE's VST 2 hosting can read
/// without leaving it (program names terminated within their fields), or an
/// empty vector when the file is not one or claims more than it holds.
/// `currentProgram` is the program JUCE restores last from a parameter bank.
std::vector<uint8_t> checkedBankFile (const uint8_t* data, size_t size, int currentProgram);
} // namespace kelvor::adapter
