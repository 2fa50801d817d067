#pragma once
// The controller map with MIDI learn and capture (pick-up).
//
// 129 entries: entry n (0..127 a control-change number, 128 pitch bend)
// holds the parameter slot it drives, 0 = free; a slot may be driven by
// several entries. Learn binds the next controller that arrives to a target
// slot. Under capture mode a controller takes over a parameter only after
// its value has come within 0.01 of the parameter's pick-up reference.
//
// Only the audio parameters (slots 1-19) can be driven: an entry naming any
// other slot (a hand-edited setting, a controller-map file) is kept but drives
// nothing, so MIDI never rewrites the preset and folder names carried in the
// text slots.
//
// Threads: learn is armed, the map edited and the pick-up state reset on
// other threads; the audio thread applies controller values. Every field is
// an atomic written whole, so the audio thread's calls never lock, allocate
// or wait.

#include "core/model/ParameterTable.h"
#include "core/model/ParameterTexts.h"
#include "core/model/ProgramRecord.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

namespace kelvor
{
/// Entry numbers of the map.
namespace controller
{
constexpr int kEntries = 129;
constexpr int kPitchBend = 128; ///< the entry of pitch bend
constexpr int kBankSelectLsb = 32;
/// A controller value v (0..127) reaches the map as v · 1/127 (127 gives exactly 1).
constexpr float kValueScale = 0.007874016f;
/// Pitch bend's data byte 2 at the centre.
constexpr int kPitchBendCentre = 64;
/// How close a controller must come to a parameter's pick-up reference to
/// take it over under capture mode.
constexpr float kCaptureWindow = 0.01f;
/// Channel-mode messages (all sound off, reset all controllers, all notes
/// off): never learned, never mapped, never a bank select.
constexpr bool isChannelModeMessage (int number) noexcept { return number == 120 || number == 121 || number == 123; }
/// The slots a controller can drive: the audio parameters.
constexpr bool isDrivableSlot (int slot) noexcept { return slot >= 1 && slot <= slot::lastAudio; }
} // namespace controller

class ControllerMap
{
public:
    using Entries = std::array<int32_t, controller::kEntries>;

    /// Replaces every entry (the map as stored in the settings).
    void load (const Entries& entries) noexcept;
    /// The slot entry `n` drives (0 for none or an entry out of range).
    int32_t entry (int n) const noexcept;
    /// Every entry as it is now.
    Entries entries() const noexcept;

    /// The next controller binds to `slot` (an audio parameter; any other
    /// slot is ignored).
    void latchToMidi (int slot) noexcept;
    /// An armed learn is given up.
    void cancelLearn() noexcept;
    bool learnArmed() const noexcept { return armed.load (std::memory_order_acquire); }
    /// The slot an armed learn binds, 0 while none is armed.
    int32_t armedTarget() const noexcept;

    /// Frees every entry that drives `slot`; answers the entries it freed.
    std::vector<int> unlatch (int slot);
    /// Entry `n` drives `slot` from now on (whatever it drove before); the
    /// slot picks up from its present value in `values`. False for an entry
    /// or slot out of range.
    bool bind (int n, int slot, const ValueSource& values) noexcept;
    /// Frees every entry; every parameter picks up from its present value, so
    /// a controller bound afterwards can take over.
    void clearAll (const ValueSource& values) noexcept;

    /// Every pick-up reference becomes the slot's value in `values` and no
    /// parameter is latched (program switch, capture-mode switch).
    void resetPickup (const ValueSource& values) noexcept;
    /// These slot values become the references (program switch: the program's).
    void resetPickup (const std::array<float, kNumParams>& slots) noexcept;

    /// What one controller value asks for.
    struct Result
    {
        int learnedEntry = -1; ///< an entry that learn bound just now (to learnedSlot), to be stored
        int learnedSlot = 0;
        int slot = 0;          ///< the parameter to set, 0 for none
        float value = 0.0f;
    };
    /// A controller value x (0..1) of entry `n` arrived (audio thread):
    /// completes an armed learn, then applies the value through the map,
    /// under capture mode only once it has come close to the reference.
    /// `values` gives the parameters' current values.
    Result controllerValue (int n, float x, bool capture, const ValueSource& values) noexcept;

private:
    std::array<std::atomic<int32_t>, controller::kEntries> map {};
    std::atomic<int32_t> learnTarget { 0 };
    std::atomic<bool> armed { false };
    std::array<std::atomic<bool>, kNumParams> latched {};
    std::array<std::atomic<float>, kNumParams> pickupReference {};
};
} // namespace kelvor
