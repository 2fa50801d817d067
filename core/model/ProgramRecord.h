#pragma once
// The program record: 256 normalized parameter values and a 32-byte,
// zero-terminated program name. The engine's single program, the bank store's
// scratch and default programs and the three chunk images all have this form;
// its byte image (little-endian floats, then the name) is the state chunk.

#include <array>
#include <cstddef>
#include <cstring>
#include <string>

namespace kelvor
{
constexpr int kNumParams = 256;
constexpr int kProgramNameSize = 32;
constexpr std::size_t kChunkSize = kNumParams * sizeof (float) + kProgramNameSize; // 1056

struct ProgramRecord
{
    std::array<float, kNumParams> values {};
    char name[kProgramNameSize] {};

    /// The name up to its terminator (at most 31 characters).
    std::string nameText() const { return std::string (name, strnlen (name, kProgramNameSize)); }
    /// Copies at most 31 characters and terminates; the rest of the field is zeroed.
    void setName (const std::string& text)
    {
        std::memset (name, 0, sizeof (name));
        std::memcpy (name, text.data(), text.size() < kProgramNameSize - 1 ? text.size() : kProgramNameSize - 1);
    }
};

static_assert (sizeof (ProgramRecord) == kChunkSize, "the program record is the chunk image");
} // namespace kelvor
