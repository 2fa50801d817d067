/*
 * Turns the factory preset table's text into folders of preset records and writes them out as
 * preset files. parseFactoryTable reads the text line by line: a [Folder] line opens a folder, a
 * "preset: Name" line adds a default program to the last folder, and "Parameter = value" lines are
 * collected for the open preset. When the next header or the end of the text arrives, finishPreset
 * turns each collected text into a stored value through valueForText. That function tries a slot's
 * discrete values, or inverts the display formula and searches nearby, until parameterDisplay
 * shows exactly the text. Problems become line-numbered errors instead of stopping the parse, and
 * writeFactoryLibrary creates each folder and writes each preset, stopping at the first failure.
 */
#include "tools/factory/FactoryTable.h"

#include "core/model/ParameterTable.h"
#include "core/model/ParameterTexts.h"
#include "core/presets/BankStore.h"
#include "core/presets/LibraryNames.h"
#include "core/presets/PathSafety.h"
#include "core/presets/PresetFile.h"
#include "sys/Dialogs.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <system_error>

namespace kelvor::factory
{
namespace
{
// Lines starting with this exact, case-sensitive text name a preset; the rest of the line,
// trimmed, is the name.
constexpr std::string_view kPresetPrefix = "preset:";
constexpr std::string_view kRestPositionName = "Rest Position";
// Used only when lazySpeed is tempo-synced: 31 candidates (s + 0.1) / 30.99, so s = 0 gives about
// 0.0032 and s = 30 about 0.9713, all inside [0, 1].
constexpr int kNoteValueSteps = 31;
constexpr float kNoteValueScale = 30.99f;
/// How far around a computed value the search for the exact text goes.
constexpr int kSearchSteps = 20000;
// With kSearchSteps this covers the guess plus or minus 20000 × 1e-6 = 0.02.
constexpr float kSearchStep = 1e-6f;

// Removes spaces, tabs and carriage returns from both ends, so CRLF lines parse like LF ones;
// other whitespace stays.
std::string_view trim (std::string_view s)
{
    while (! s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r'))
        s.remove_prefix (1);
    while (! s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix (1);
    return s;
}

/// The record's values with one slot replaced: what the display reads.
class Candidate final : public ValueSource
{
public:
    // Keeps a reference to the record, so it must not outlive it; in shows() the temporary lasts
    // for the whole comparison.
    Candidate (const ProgramRecord& r, int i, float v) : record (r), index (i), value (v) {}
    float valueOf (int i) const noexcept override
    {
        // Out-of-range slots read as 0 instead of indexing past the values.
        if (i < 0 || i >= kNumParams)
            return 0.0f;
        return i == index ? value : record.values[(size_t) i];
    }

private:
    const ProgramRecord& record;
    int index;
    float value;
};

// True when slot index, holding v with the other slots as in context, displays exactly text,
// character for character.
bool shows (int index, float v, std::string_view text, const ProgramRecord& context)
{
    return parameterDisplay (index, Candidate (context, index, v)) == text;
}

/// A first guess for a continuous slot, from the number at the start of the text.
std::optional<float> guess (int index, std::string_view text, const ProgramRecord& context)
{
    // strtod needs a NUL-terminated string, which a string_view does not promise, hence the copy.
    const std::string s (text);
    char* end = nullptr;
    const double x = std::strtod (s.c_str(), &end);
    // No number at the start of the text leaves nothing to invert.
    if (end == s.c_str())
        return std::nullopt;
    switch (index)
    {
        // Each case inverts its slot's display by hand: a volume text "-10" gives (-10 + 30) / 40
        // = 0.5, a disruptRight text "25" gives (100 - 25) / 100 = 0.75. Guesses outside [0, 1]
        // are dropped by the search.
        case slot::volume: return (float) ((x + 30.0) / 40.0);
        case slot::disruptAmount: return (float) ((x / 100.0 + 1.0) / 2.0);
        case slot::disruptLeft:
        case slot::dopplerAmount:
        case slot::dopplerVolume: return (float) (x / 100.0);
        case slot::disruptRight: return (float) ((100.0 - x) / 100.0);
        case slot::lazyPhase: return (float) (x / 360.0);
        case slot::lazySpeed:
            // A synced speed is covered by the note-value candidates and a non-positive number has
            // no logarithm, so both give no guess. Example: x = 27.5 gives log2(27.5 × 2048 / 55)
            // / 10 = log2(1024) / 10 = 1.0.
            if (context.values[slot::lazyTempoSync] >= 0.5f || x <= 0.0)
                return std::nullopt;
            return (float) (std::log2 (x * 2048.0 / 55.0) / 10.0);
        default: return std::nullopt;
    }
}

// Builds the "line N: what" form that main prints after the table's path.
std::string lineError (int line, const std::string& what) { return "line " + std::to_string (line) + ": " + what; }
} // namespace

// The rest position is matched by its fixed name before the loop over slots 1 to slot::lastAudio;
// slots with an empty name are skipped, and the first slot whose name matches wins.
int parameterByName (std::string_view name)
{
    if (name == kRestPositionName)
        return slot::restPosition;
    for (int i = 1; i <= slot::lastAudio; ++i)
        if (! parameterName (i).empty() && parameterName (i) == name)
            return i;
    return -1;
}

std::optional<float> valueForText (int index, std::string_view text, const ProgramRecord& context)
{
    const ParameterDescriptor& d = descriptorOf (index);
    std::vector<float> candidates;
    // Discrete slots are tried value by value: a switch's 0 and 1, or one value per step placed
    // 0.1 of a step above its lower edge; the first whose display matches is returned.
    if (d.isSwitch)
        candidates = { 0.0f, 1.0f };
    else if (d.stepCount > 0)
        for (int s = 0; s < d.stepCount; ++s)
            candidates.push_back (((float) s + 0.1f) / d.stepScale);
    else if (index == slot::lazySpeed && context.values[slot::lazyTempoSync] >= 0.5f)
        for (int s = 0; s < kNoteValueSteps; ++s)
            candidates.push_back (((float) s + 0.1f) / kNoteValueScale);
    // A text that no candidate shows falls through to the inversion below.
    for (float v : candidates)
        if (shows (index, v, text, context))
            return v;

    // Continuous: the inverse of the display formula, then the nearest value
    // that really shows the text (the display truncates single-precision
    // products, so the exact inverse can land just across a boundary).
    const auto first = guess (index, text, context);
    if (! first)
        return std::nullopt;
    // Distances k = 0, 1, 2 … are tried outward, the upper value before the lower at each, so the
    // match nearest the guess is returned; values outside [0, 1] are skipped, and at most 2 ×
    // 20001 displays are computed before giving up.
    for (int k = 0; k <= kSearchSteps; ++k)
        for (float v : { *first + (float) k * kSearchStep, *first - (float) k * kSearchStep })
            if (v >= 0.0f && v <= 1.0f && shows (index, v, text, context))
                return v;
    return std::nullopt;
}

FactoryTable parseFactoryTable (std::string_view text)
{
    FactoryTable table;
    struct Setting
    {
        int line;
        int index;
        std::string value;
    };
    std::vector<Setting> settings;

    // Slots whose text depends on other slots are set last.
    auto finishPreset = [&] {
        // Nothing to apply before the first folder or preset has been opened.
        if (table.folders.empty() || table.folders.back().presets.empty())
            return;
        ProgramRecord& record = table.folders.back().presets.back().record;
        // The comparator only puts non-late slots before late ones and stable_sort keeps file
        // order within each group, so lazyTempoSync is in the record before lazySpeed's candidates
        // are chosen, whatever line it is on.
        std::stable_sort (settings.begin(), settings.end(), [] (const Setting& a, const Setting& b) {
            auto late = [] (int i) { return i == slot::disruptAmount || i == slot::lazySpeed; };
            return ! late (a.index) && late (b.index);
        });
        // Applied in that order, so a slot named twice keeps its later value; each value is found
        // against the record as set so far.
        for (const Setting& s : settings)
        {
            if (const auto v = valueForText (s.index, s.value, record))
                record.values[(size_t) s.index] = *v;
            else
                table.errors.push_back (lineError (s.line, "no value of \"" + std::string (parameterName (s.index)) + "\" shows \"" + s.value + "\""));
        }
        // Cleared so the next preset starts with no pending settings.
        settings.clear();
    };

    int lineNumber = 0;
    size_t start = 0;
    // <= reads a last line that has no newline; text ending in a newline yields one extra empty
    // line, which is skipped, and empty text reads a single empty line.
    while (start <= text.size())
    {
        size_t end = text.find ('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view line = trim (text.substr (start, end - start));
        start = end + 1;
        // Counted before the skip, so blank and # lines still count and error numbers match the
        // file's lines.
        ++lineNumber;
        if (line.empty() || line.front() == '#')
            continue;

        // A header first closes the current preset, applying its settings before the folder
        // changes.
        if (line.front() == '[' && line.back() == ']')
        {
            finishPreset();
            const std::string name (trim (line.substr (1, line.size() - 2)));
            // Names of two characters or fewer are refused as well; the folder is added even after
            // an error, so the presets below it are parsed and checked as usual.
            if (! library::isSafeFolderName (name) || name.size() <= 2 || name.front() == library::kDeletedFolderPrefix)
                table.errors.push_back (lineError (lineNumber, "\"" + name + "\" cannot be a library folder"));
            table.folders.push_back ({ name, {} });
            continue;
        }
        if (line.starts_with (kPresetPrefix))
        {
            finishPreset();
            const std::string name (trim (line.substr (kPresetPrefix.size())));
            if (table.folders.empty())
                table.errors.push_back (lineError (lineNumber, "a preset needs a [folder] above it"));
            else if (name.empty() || sanitizePresetName (name) != name || name.size() > presetfile::kMaxProgramNameLength)
                table.errors.push_back (lineError (lineNumber, "\"" + name + "\" cannot be a preset name (at most 27 characters a file name can hold)"));
            else
                table.folders.back().presets.push_back ({ name, makeDefaultProgram() });
            continue;
        }
        const size_t equals = line.find ('=');
        // Settings need an open preset; a line without '=' or before any preset is reported and
        // skipped.
        if (equals == std::string_view::npos || table.folders.empty() || table.folders.back().presets.empty())
        {
            table.errors.push_back (lineError (lineNumber, "expected \"[Folder]\", \"preset: Name\" or \"Parameter = value\""));
            continue;
        }
        const std::string_view name = trim (line.substr (0, equals));
        const int index = parameterByName (name);
        if (index < 0)
            table.errors.push_back (lineError (lineNumber, "unknown parameter \"" + std::string (name) + "\""));
        else
            settings.push_back ({ lineNumber, index, std::string (trim (line.substr (equals + 1))) });
    }
    // Applies the last preset's settings, which no following header closes.
    finishPreset();
    return table;
}

bool writeFactoryLibrary (const FactoryTable& table, const std::filesystem::path& bankFolder, std::vector<std::string>& errors)
{
    sys::HeadlessDialogs dialogs;
    PresetFiles files (dialogs);
    // The bank folder is handed on as a string ending in '/', the form libraryFolderPath and
    // presetFilePath receive.
    const std::string bank = bankFolder.string() + "/";
    for (const FactoryFolder& folder : table.folders)
    {
        std::error_code ec;
        // An existing folder sets no error here, so an existing library is written into rather
        // than refused.
        std::filesystem::create_directories (libraryFolderPath (bank, folder.name), ec);
        if (ec)
        {
            errors.push_back ("cannot create " + folder.name + ": " + ec.message());
            // Stops at the first failure; folders and files written before it stay on disk.
            return false;
        }
        for (const FactoryPreset& preset : folder.presets)
        {
            ProgramRecord record = preset.record;
            const std::string path = presetFilePath (bank, folder.name, preset.name, library::kPresetExtension);
            if (! files.write (folder.name, preset.name, path, record, false, false))
            {
                errors.push_back ("cannot write " + path);
                return false;
            }
        }
    }
    return true;
}
} // namespace kelvor::factory
