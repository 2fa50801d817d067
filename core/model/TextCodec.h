#pragma once
// Text stored in parameter slots: one byte per slot. A byte of 32..255 is
// stored as ch * 0.0039064027 + 0.0019532014 (1/255.99 and 0.5/255.99), a
// control byte as 0; a slot reads back as trunc(v * 255.99 + 0.1) and a text
// ends at the first slot whose low byte is 0. Names are UTF-8, so a name
// outside ASCII is carried byte for byte (plain ASCII names are stored as
// they always were).

#include <string>

namespace kelvor
{
/// Slot ranges of the two texts every program carries.
constexpr int kPresetNameFirstSlot = 112;
constexpr int kPresetNameSlots = 28;   // slots 112..139, at most 27 characters
constexpr int kFolderNameFirstSlot = 142;
constexpr int kFolderNameSlots = 80;   // slots 142..221, at most 79 characters

float encodeChar (unsigned char ch) noexcept;
unsigned char decodeChar (float v) noexcept;

/// Writes `text` into slots [first, first + n): all n slots are zeroed, then
/// at most n - 1 bytes are stored, cut between whole UTF-8 characters and
/// ending before a control byte or a byte that is not UTF-8, so a zero slot
/// always ends it.
void encodeText (const std::string& text, float* slots, int first, int n) noexcept;
/// Reads slots [first, first + n) up to the first zero character.
std::string decodeText (const float* slots, int first, int n);
} // namespace kelvor
