#pragma once
// The factory library's readable table (core/presets/factory/FactoryPresets.txt)
// and how it becomes preset files. Shared by the build-time generator and its
// tests.

#include "core/model/ProgramRecord.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelvor::factory
{
struct FactoryPreset
{
    std::string name;
    ProgramRecord record; ///< defaults with the table's settings applied
};

struct FactoryFolder
{
    std::string name;
    std::vector<FactoryPreset> presets;
};

struct FactoryTable
{
    std::vector<FactoryFolder> folders;
    std::vector<std::string> errors; ///< "line N: what is wrong"; empty when the table is good
};

FactoryTable parseFactoryTable (std::string_view text);

/// The slot of a parameter by its host name ("Rest Position" for slot 8), or -1.
int parameterByName (std::string_view name);

/// A value of slot `index` whose displayed text, with the other slots as in
/// `context`, is exactly `text`; nothing when no value shows that text.
std::optional<float> valueForText (int index, std::string_view text, const ProgramRecord& context);

/// Writes every folder and preset under `bankFolder`; false (with messages in
/// `errors`) when a file could not be written.
bool writeFactoryLibrary (const FactoryTable& table, const std::filesystem::path& bankFolder, std::vector<std::string>& errors);
} // namespace kelvor::factory
