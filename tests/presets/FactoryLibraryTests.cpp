// The factory library: the readable table, the generated preset files and
// the install step that never replaces the user's files.

#include "Files.h"
#include "TempDir.h"
#include "core/model/ParameterTable.h"
#include "core/model/ParameterTexts.h"
#include "core/presets/BankStore.h"
#include "sys/Dialogs.h"
#include "tools/factory/FactoryTable.h"
#include "tools/kelvor-setup/LibraryInstall.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>

namespace
{
namespace fs = std::filesystem;
using namespace kelvor;
using namespace kelvor::factory;

// Adapts a parsed ProgramRecord to the ValueSource interface, so that parameterDisplay can format
// a record's values exactly as the editor would show them.
class RecordValues final : public ValueSource
{
public:
    explicit RecordValues (const ProgramRecord& r) : record (r) {}
    // An index outside 0..kNumParams-1 reads as 0.0f instead of indexing past the values array.
    float valueOf (int i) const noexcept override { return (i >= 0 && i < kNumParams) ? record.values[(size_t) i] : 0.0f; }

private:
    // Only a reference is held, so the record must outlive the adapter; in the test the record
    // belongs to the table, which is declared earlier and lives longer.
    const ProgramRecord& record;
};

// Parses the table that ships in the source tree, located through the KELVOR_SOURCE_DIR compile
// definition, so these tests check the real factory content.
FactoryTable realTable()
{
    return parseFactoryTable (testsupport::readFile (std::string (KELVOR_SOURCE_DIR) + "/core/presets/factory/FactoryPresets.txt"));
}

// Turns the normalized value stored in a slot back into the index of its discrete step through the
// slot's descriptor, so that choices are compared as whole numbers rather than floats.
int step (const ProgramRecord& r, int slot) { return stepIndexOf (descriptorOf (slot), r.values[(size_t) slot]); }

TEST (FactoryTable, TheIntroductionShowsEveryFeature)
{
    const FactoryTable table = realTable();
    // gtest streams the message only when the assertion fails, so front() is read only when errors
    // holds at least one entry.
    ASSERT_TRUE (table.errors.empty()) << table.errors.front();
    ASSERT_FALSE (table.folders.empty());
    const FactoryFolder& intro = table.folders.front();
    EXPECT_EQ (intro.name, "000 Introduction");
    EXPECT_GE (intro.presets.size(), 12u);

    std::set<std::string> folders;
    for (const auto& f : table.folders)
        folders.insert (f.name);
    // Besides the preset folders, the table must also declare these three special folders of the
    // bank.
    for (const char* special : { "001 Favorites", "999 Unsaved Presets", "999 Overflow Presets" })
        EXPECT_TRUE (folders.contains (special)) << special;

    // Each set collects the distinct step indices seen across the introduction presets; the flags
    // record whether any preset shows a feature at all.
    std::set<int> modes, triggers, rests, springs;
    bool quantized = false, freeSpeed = false, doppler = false, limits = false;
    for (const FactoryPreset& p : intro.presets)
    {
        const ProgramRecord& r = p.record;
        // A switch counts as on at 0.5 or above; mode, trigger and tempo sync are only counted
        // from presets that actually turn lazy mode on.
        if (r.values[slot::lazyModeOn] >= 0.5f)
        {
            modes.insert (step (r, slot::lazyMode));
            triggers.insert (step (r, slot::lazyTrigger));
            freeSpeed |= r.values[slot::lazyTempoSync] < 0.5f;
        }
        rests.insert (step (r, slot::restPosition));
        springs.insert (step (r, slot::springTime));
        quantized |= step (r, slot::quantization) != 0;
        doppler |= r.values[slot::dopplerOn] >= 0.5f;
        // True only when the disrupt range is narrowed on both sides at once: the left limit above
        // 0 and the right limit below 1.
        limits |= r.values[slot::disruptLeft] > 0.0f && r.values[slot::disruptRight] < 1.0f;
    }
    // Twelve distinct lazy modes must appear among the presets that switch lazy mode on.
    EXPECT_EQ (modes.size(), 12u);
    for (int t : { trigger::free, trigger::host, trigger::note, trigger::modWheel })
        EXPECT_TRUE (triggers.contains (t)) << t;
    // At least one trigger must have a step index above trigger::pitchBend, in addition to the
    // four named triggers.
    EXPECT_TRUE (std::any_of (triggers.begin(), triggers.end(), [] (int t) { return t > trigger::pitchBend; }));
    EXPECT_EQ (rests.size(), 3u);
    EXPECT_GE (springs.size(), 4u);
    EXPECT_TRUE (quantized && freeSpeed && doppler && limits);
}

TEST (FactoryTable, ValuesAreWhatTheEditorShows)
{
    // One folder header, one preset line and several "Parameter = value" lines, each value written
    // as the editor displays it.
    const FactoryTable table = parseFactoryTable ("[Folder One]\n"
                                                  "preset: P\n"
                                                  "Volume = -6.0 dB\n"
                                                  "Disrupt Right = 30 % R\n"
                                                  "Disrupt Lazy Mode Speed = 0.40 Hz\n"
                                                  "Disrupt Lazy Mode Tempo Sync On = Off\n"
                                                  "Rest Position = Right\n"
                                                  "Disrupt Lazy Trigger = CC90\n");
    ASSERT_TRUE (table.errors.empty()) << table.errors.front();
    const ProgramRecord& r = table.folders[0].presets[0].record;
    const RecordValues values (r);
    // The text "-6.0 dB" is stored as the normalized value 0.6.
    EXPECT_FLOAT_EQ (r.values[slot::volume], 0.6f);
    EXPECT_EQ (parameterDisplay (slot::disruptRight, values), "30 % R");
    EXPECT_EQ (parameterDisplay (slot::lazySpeed, values), "0.40 Hz"); // set after tempo sync, whatever the order
    // "Right" resolves to step 2 of Rest Position, and "CC90" to step 20 of the lazy trigger.
    EXPECT_EQ (step (r, slot::restPosition), 2);
    EXPECT_EQ (step (r, slot::lazyTrigger), 20);
    // A parameter the text never names keeps its descriptor's default value.
    EXPECT_EQ (r.values[slot::dopplerAmount], descriptorOf (slot::dopplerAmount).defaultValue);
}

// Each malformed text must yield exactly one error that names its line number, with no follow-on
// errors.
TEST (FactoryTable, MistakesAreReportedWithTheirLine)
{
    const struct
    {
        std::string text, error;
    } cases[] = {
        { "[Good]\npreset: P\nVolume = 11.0 dB\n", "line 3: no value of \"Volume\" shows \"11.0 dB\"" },
        { "[Good]\npreset: P\nLoudness = 1\n", "line 3: unknown parameter \"Loudness\"" },
        { "preset: P\n", "line 1: a preset needs a [folder] above it" },
        { "[../Escape]\n", "line 1: \"../Escape\" cannot be a library folder" },
        { "[Good]\npreset: A/B\n", "line 2: \"A/B\" cannot be a preset name (at most 27 characters a file name can hold)" },
        { "[Good]\nVolume = 0.0 dB\n", "line 2: expected \"[Folder]\", \"preset: Name\" or \"Parameter = value\"" },
    };
    for (const auto& c : cases)
    {
        const FactoryTable table = parseFactoryTable (c.text);
        ASSERT_EQ (table.errors.size(), 1u) << c.text;
        EXPECT_EQ (table.errors[0], c.error);
    }
}

TEST (FactoryLibrary, GeneratedFilesLoadAsTheTableSays)
{
    testsupport::TempDir dir;
    const fs::path bank = dir / "KELVOR Bank Folder";
    const FactoryTable table = realTable();
    std::vector<std::string> errors;
    // The writer collects its problems in errors and returns false on failure; the assertion only
    // checks that return value.
    ASSERT_TRUE (writeFactoryLibrary (table, bank, errors));

    struct Program final : ProgramPort
    {
        ProgramRecord record;
        ProgramRecord program() const override { return record; }
        void setProgramRecord (const ProgramRecord& r) override { record = r; }
        void selectProgram() override {}
        void programSaved() override {}
        void clearParameters (const ProgramRecord&, int) override {}
        void revertToOriginal() override {}
        void revertToEdited() override {}
        void setProgramNames (const std::string&, const std::string&) override {}
    } program;
    sys::ScriptedDialogs dialogs;
    BankStore store (bank.string(), dialogs, program);
    ASSERT_TRUE (store.scanAll());
    // The introduction folder must come first in the store's folder list.
    EXPECT_EQ (store.folderName (0), "000 Introduction");
    for (const FactoryFolder& folder : table.folders)
    {
        // Folders are found by name, so the store's folder order does not have to match the
        // table's order.
        const int f = store.folderIndex (folder.name);
        ASSERT_EQ (store.presetCount (f), (int) folder.presets.size()) << folder.name;
        for (int s = 0; s < store.presetCount (f); ++s)
        {
            const FactoryPreset& expected = folder.presets[(size_t) s]; // listed in table order
            ASSERT_TRUE (store.loadPresetNow (folder.name, expected.name));
            EXPECT_EQ (store.currentPresetName(), expected.name);
            // Slots 1 through slot::lastAudio are compared; slot 0 and the name-text slots after
            // lastAudio are not.
            for (int i = 1; i <= slot::lastAudio; ++i)
                EXPECT_EQ (program.record.values[(size_t) i], expected.record.values[(size_t) i]) << expected.name << " slot " << i;
        }
    }
    // Scanning and loading every preset must not raise a single dialog.
    EXPECT_TRUE (dialogs.shown().empty());
}

TEST (FactoryLibrary, InstallCopiesOnlyWhatIsMissing)
{
    testsupport::TempDir dir;
    const fs::path source = dir / "generated", target = dir / "installed";
    fs::create_directories (source / "000 Introduction");
    fs::create_directories (source / "999 Unsaved Presets");
    // Each temporary ofstream writes its text and closes at the end of the statement, before
    // installMissing runs.
    std::ofstream (source / "000 Introduction/01 A.fxp") << "factory A";
    std::ofstream (source / "000 Introduction/02 B.fxp") << "factory B";
    fs::create_directories (target / "000 Introduction");
    std::ofstream (target / "000 Introduction/01 A.fxp") << "the user's own A";
    // A file that exists only in the target must survive the install.
    std::ofstream (target / "Star.txt") << "000 Introduction||01 A\r\n";

    const setup::InstallResult result = setup::installMissing (source, target);
    EXPECT_TRUE (result.errors.empty());
    // One file is copied (02 B) and one is kept because the user already has it (01 A), whose
    // content stays the user's.
    EXPECT_EQ (result.copied, 1);
    EXPECT_EQ (result.kept, 1);
    EXPECT_EQ (testsupport::readFile (target / "000 Introduction/01 A.fxp"), "the user's own A");
    EXPECT_EQ (testsupport::readFile (target / "000 Introduction/02 B.fxp"), "factory B");
    // The empty "999 Unsaved Presets" folder is still created in the target.
    EXPECT_TRUE (fs::is_directory (target / "999 Unsaved Presets"));
    EXPECT_TRUE (fs::exists (target / "Star.txt"));
}
} // namespace
