// .fxp preset files, as the library reads them (the first 1080 bytes, nothing
// shorter) and as kelvor-render's --preset reads them (header checked, values
// bounded by the file's size).

#include "FuzzCheck.h"

#include "core/model/Utf8Text.h"
#include "core/presets/PresetFile.h"
#include "render/ProgramFile.h"
#include "render/RenderError.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const std::string_view image (reinterpret_cast<const char*> (data), size);
    if (const auto record = kelvor::presetFromFileImage (image))
    {
        FUZZ_CHECK (size >= kelvor::presetfile::kFileSize);
        for (float v : record->values)
            FUZZ_CHECK (v >= 0.0f && v <= 1.0f); // NaN fails both
        // The name is a cleaned file name: well-formed UTF-8 without control
        // bytes, at most 27 bytes.
        const std::string name = record->nameText();
        FUZZ_CHECK (name.size() <= kelvor::presetfile::kMaxProgramNameLength);
        FUZZ_CHECK (kelvor::utf8::isWellFormed (name));
        for (char c : name)
            FUZZ_CHECK ((unsigned char) c >= 0x20);
        // What is read is what would be written again.
        const auto again = kelvor::presetFromFileImage (kelvor::encodePresetFile (*record, name));
        FUZZ_CHECK (again && again->values == record->values && again->nameText() == name);
    }
    else
    {
        FUZZ_CHECK (size < kelvor::presetfile::kFileSize);
    }

    try
    {
        const render::ProgramFile program = render::parseProgramFile (std::vector<uint8_t> (data, data + size), 0x4B6C5672, "fuzz.fxp");
        FUZZ_CHECK (program.values.size() * 4 + 56 <= size);
    }
    catch (const render::RenderError&)
    {
    }
    return 0;
}
