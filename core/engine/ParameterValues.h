#pragma once
// The engine's value arrays and the rules that keep them consistent.
//
//   current values   what the audio path, getParameter and the texts read
//   program record   the only program: 256 values and a name (the chunk)
//   edit copy        follows every change ("Revert to Edited")
//   last values      the last value each slot was set to (change detection)
//   reference copy   the program as last selected or saved ("Revert to Original")
//   modified flag    a slot moved away from its reference value
//
// Every slot is a float read and written whole through loadSlot/storeSlot, so
// any thread may call in without locks; the audio path writes the moving pan
// position through storeMoving.

#include "core/model/ParameterTable.h"
#include "core/model/ProgramRecord.h"
#include "core/model/Slots.h"

#include <array>
#include <atomic>
#include <string>

namespace kelvor
{
/// Where text is decoded from or encoded into.
enum class TextPlace
{
    currentValues,
    programRecord
};

using SlotArray = std::array<float, kNumParams>;

class ParameterValues
{
public:
    /// The program starts from every slot's default value; last values are −1.
    ParameterValues() noexcept;

    static bool isSlot (int index) noexcept { return index >= 0 && index < kNumParams; }
    /// Limits to 0..1; a NaN becomes 0, so it never reaches the slots.
    static float clamp01 (float v) noexcept { return v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f; }
    /// clamp01, then switch slots snap to 0 or 1 at 0.5.
    static float normalized (int index, float value) noexcept;

    // ---- reads (any thread) ----
    /// The current value as stored (0 for an index out of range).
    float current (int index) const noexcept { return isSlot (index) ? loadSlot (currentSlots[(size_t) index]) : 0.0f; }
    /// The current value limited to 0..1 (what getParameter answers).
    float value (int index) const noexcept { return clamp01 (current (index)); }
    float programValue (int index) const noexcept { return isSlot (index) ? loadSlot (program.values[(size_t) index]) : 0.0f; }
    /// The current value is at least 0.5 (false for slots out of range).
    bool isOn (int index) const noexcept { return current (index) >= 0.5f; }
    /// The step of a stepped slot (0 for continuous slots and slots out of range).
    int step (int index) const noexcept { return isSlot (index) ? stepIndexOf (descriptorOf (index), current (index)) : 0; }
    bool isModified() const noexcept { return modified.load (std::memory_order_relaxed); }
    /// A copy of the program record, read slot by slot.
    ProgramRecord programSnapshot() const;
    /// The program record's slots as stored (read them with loadSlot).
    const SlotArray& programSlots() const noexcept { return program.values; }
    const char* programName() const noexcept { return program.name; }

    /// Text of slots [first, first + count) of the current values or the program.
    std::string decodeText (int first, int count, TextPlace source) const;
    void encodeText (const std::string& text, int first, int count, TextPlace target);

    // ---- changes ----
    /// Stores a value (normalized) in the current values, the program record
    /// and the edit copy; a move of more than 1e−5 from both the last value
    /// and the reference sets the modified flag. Returns the stored value.
    float set (int index, float value) noexcept;
    /// The program record is replaced (values and name), not yet applied.
    void setProgramRecord (const ProgramRecord& record) noexcept;
    void setProgramName (const std::string& name) noexcept { program.setName (name); }
    /// Program switch: switch slots of the program record snap; the program
    /// becomes the current values, the edit copy, the last values and the
    /// reference copy; the modified flag is cleared.
    void selectProgram() noexcept;
    /// After a save: the program becomes the current values and the reference.
    void programSaved() noexcept;
    /// Slots [0, count) of `defaults` go to the edit copy, the current values
    /// and the program record; modified.
    void clear (const ProgramRecord& defaults, int count) noexcept;
    /// The reference copy goes to the current values and the program record.
    void revertToOriginal() noexcept;
    /// The edit copy goes to the program record (the caller applies it).
    void editCopyToProgram() noexcept;
    /// The folder and preset names go into the program's name, and into the
    /// text slots of the program record, the current values and the edit copy.
    void setProgramNames (const std::string& folder, const std::string& preset) noexcept;
    void setModified (bool on) noexcept { modified.store (on, std::memory_order_relaxed); }
    /// After a restored state: `stored` (the named preset as the library
    /// keeps it; null when there is none: the restored values themselves)
    /// becomes the reference copy, and the modified flag says whether the
    /// restored values (the last values set) differ from it.
    void adoptReference (const SlotArray* stored) noexcept;

    // ---- the audio path ----
    /// A position the engine moves itself (spring, lazy mode): current values,
    /// program and edit copy, with no change tracking.
    void storeMoving (int index, float v) noexcept;
    /// A position held inside the limits: current values and program.
    void storeLimited (int index, float v) noexcept;

private:
    SlotArray currentSlots {};
    ProgramRecord program {};
    SlotArray editCopy {};
    SlotArray lastValues {};
    SlotArray reference {};
    std::atomic<bool> modified { false };
};
} // namespace kelvor
