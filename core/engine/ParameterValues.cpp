/*
 * Keeps five per-slot float arrays and the modified flag in step with each other. A host or editor
 * change goes through set, which writes the current values, the program record and the edit copy,
 * then compares the new value with the last value and the reference to decide whether the program
 * counts as modified. Program-level operations move whole arrays: selectProgram, programSaved,
 * revertToOriginal, clear and editCopyToProgram copy between them, and adoptReference rebuilds the
 * reference after a restore. Every slot access goes through loadSlot and storeSlot.
 */
#include "core/engine/ParameterValues.h"

#include "core/model/TextCodec.h"

#include <cmath>
#include <cstring>

namespace kelvor
{
namespace
{
/// Changes smaller than this do not count as moves.
constexpr float kChangeThreshold = 1e-5f;
} // namespace

ParameterValues::ParameterValues() noexcept
{
    for (int i = 0; i < kNumParams; ++i)
        program.values[(size_t) i] = descriptorOf (i).defaultValue;
    // −1 lies outside 0..1, so the first set of any slot always differs from its last value by at
    // least 1 and reaches the reference check.
    lastValues.fill (-1.0f);
}

float ParameterValues::normalized (int index, float value) noexcept
{
    const float v = clamp01 (value);
    // A switch snaps at the midpoint: 0.5 gives 1 and 0.49 gives 0.
    if (descriptorOf (index).isSwitch)
        return v < 0.5f ? 0.0f : 1.0f;
    return v;
}

ProgramRecord ParameterValues::programSnapshot() const
{
    ProgramRecord copy;
    for (size_t i = 0; i < (size_t) kNumParams; ++i)
        copy.values[i] = loadSlot (program.values[i]);
    // The name buffer is copied whole, terminator and trailing bytes included, not read as a
    // string.
    std::memcpy (copy.name, program.name, sizeof (copy.name));
    return copy;
}

std::string ParameterValues::decodeText (int first, int count, TextPlace source) const
{
    // The range must lie inside the slots; for example, first 250 with count 10 ends past the last
    // slot and gives an empty string.
    if (first < 0 || count <= 0 || first + count > kNumParams)
        return {};
    // The buffer is indexed by absolute slot number, so only [first, first + count) is filled and
    // handed to the codec with the same first and count.
    float slots[kNumParams];
    const SlotArray& from = source == TextPlace::currentValues ? currentSlots : program.values;
    for (int i = first; i < first + count; ++i)
        slots[i] = loadSlot (from[(size_t) i]);
    return kelvor::decodeText (slots, first, count);
}

void ParameterValues::encodeText (const std::string& text, int first, int count, TextPlace target)
{
    if (first < 0 || count <= 0 || first + count > kNumParams)
        return;
    float slots[kNumParams];
    // The codec writes at absolute positions; only the requested range is then copied into the
    // chosen array, and every other slot there is left as it was.
    kelvor::encodeText (text, slots, first, count);
    SlotArray& to = target == TextPlace::currentValues ? currentSlots : program.values;
    for (int i = first; i < first + count; ++i)
        storeSlot (to[(size_t) i], slots[i]);
}

float ParameterValues::set (int index, float value) noexcept
{
    const auto i = (size_t) index;
    const float v = normalized (index, value);
    storeSlot (currentSlots[i], v);
    storeSlot (program.values[i], v);
    storeSlot (editCopy[i], v);
    // The flag is only ever set here, never cleared. With reference 0.5 and last 0.5, setting 0.7
    // marks the program modified; setting 0.5 again updates the last value, but the flag stays on.
    if (std::fabs (v - loadSlot (lastValues[i])) > kChangeThreshold)
    {
        storeSlot (lastValues[i], v);
        if (std::fabs (v - loadSlot (reference[i])) > kChangeThreshold)
            setModified (true);
    }
    return v;
}

void ParameterValues::setProgramRecord (const ProgramRecord& record) noexcept
{
    for (size_t i = 0; i < (size_t) kNumParams; ++i)
        storeSlot (program.values[i], record.values[i]);
    std::memcpy (program.name, record.name, sizeof (program.name));
}

void ParameterValues::selectProgram() noexcept
{
    // The flag is cleared up front because selecting a program makes every array equal to the
    // program record.
    setModified (false);
    for (int i = 0; i < kNumParams; ++i)
    {
        const auto s = (size_t) i;
        float v = loadSlot (program.values[s]);
        if (descriptorOf (i).isSwitch)
        {
            v = v < 0.5f ? 0.0f : 1.0f;
            // The snapped value is written back, so the program record matches the current values
            // it feeds.
            storeSlot (program.values[s], v);
        }
        storeSlot (currentSlots[s], v);
        storeSlot (editCopy[s], v);
        storeSlot (lastValues[s], v);
        storeSlot (reference[s], v);
    }
}

void ParameterValues::programSaved() noexcept
{
    for (size_t i = 0; i < (size_t) kNumParams; ++i)
    {
        const float v = loadSlot (program.values[i]);
        storeSlot (currentSlots[i], v);
        // The edit copy and the last values are left untouched.
        storeSlot (reference[i], v);
    }
    setModified (false);
}

void ParameterValues::clear (const ProgramRecord& defaults, int count) noexcept
{
    // A count above the slot count is capped at the slot count. The defaults are stored as given,
    // without normalization; the last values and the reference stay, and the flag is set even when
    // nothing changed.
    for (size_t i = 0; i < (size_t) count && i < (size_t) kNumParams; ++i)
    {
        const float v = defaults.values[i];
        storeSlot (editCopy[i], v);
        storeSlot (currentSlots[i], v);
        storeSlot (program.values[i], v);
    }
    setModified (true);
}

void ParameterValues::revertToOriginal() noexcept
{
    for (size_t i = 0; i < (size_t) kNumParams; ++i)
    {
        const float v = loadSlot (reference[i]);
        storeSlot (currentSlots[i], v);
        // The edit copy and the last values keep their edited values.
        storeSlot (program.values[i], v);
    }
    setModified (false);
}

void ParameterValues::adoptReference (const SlotArray* stored) noexcept
{
    bool differs = false;
    for (int i = 0; i < kNumParams; ++i)
    {
        const auto s = (size_t) i;
        const float restored = loadSlot (lastValues[s]);
        // Stored values are normalized like host input. With no stored array the reference becomes
        // the last values themselves, so differs stays false and the flag ends cleared.
        const float r = stored != nullptr ? normalized (i, (*stored)[s]) : restored;
        storeSlot (reference[s], r);
        // Compares the last values, not the current values, with the new reference.
        differs = differs || std::fabs (restored - r) > kChangeThreshold;
    }
    setModified (differs);
}

void ParameterValues::editCopyToProgram() noexcept
{
    for (size_t i = 0; i < (size_t) kNumParams; ++i)
        storeSlot (program.values[i], loadSlot (editCopy[i]));
}

void ParameterValues::setProgramNames (const std::string& folder, const std::string& preset) noexcept
{
    // encodeText can only target the current values or the program record, so the edit copy is
    // filled separately below from a local buffer encoded the same way.
    program.setName (preset);
    for (TextPlace place : { TextPlace::programRecord, TextPlace::currentValues })
    {
        encodeText (folder, kFolderNameFirstSlot, kFolderNameSlots, place);
        encodeText (preset, kPresetNameFirstSlot, kPresetNameSlots, place);
    }
    float slots[kNumParams];
    kelvor::encodeText (folder, slots, kFolderNameFirstSlot, kFolderNameSlots);
    kelvor::encodeText (preset, slots, kPresetNameFirstSlot, kPresetNameSlots);
    // Only the two name ranges of the buffer are copied.
    for (int i = kPresetNameFirstSlot; i < kPresetNameFirstSlot + kPresetNameSlots; ++i)
        storeSlot (editCopy[(size_t) i], slots[i]);
    for (int i = kFolderNameFirstSlot; i < kFolderNameFirstSlot + kFolderNameSlots; ++i)
        storeSlot (editCopy[(size_t) i], slots[i]);
}

void ParameterValues::storeMoving (int index, float v) noexcept
{
    // Nothing here is normalized, and neither the last values nor the modified flag are touched,
    // so engine-driven motion never marks the program modified.
    storeSlot (currentSlots[(size_t) index], v);
    storeSlot (program.values[(size_t) index], v);
    storeSlot (editCopy[(size_t) index], v);
}

void ParameterValues::storeLimited (int index, float v) noexcept
{
    storeSlot (currentSlots[(size_t) index], v);
    // The edit copy keeps its earlier value.
    storeSlot (program.values[(size_t) index], v);
}
} // namespace kelvor
