#pragma once
// A bank folder in a temporary directory, with helpers that lay out library
// folders and preset files the way a user's library looks on disk, and a
// stand-in for the engine's program side.

#include "TempDir.h"
#include "core/model/ProgramRecord.h"
#include "core/presets/ProgramPort.h"

#include <array>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace presettest
{
class BankFolder
{
public:
    BankFolder();

    /// "<temp>/KELVOR Bank Folder/" (with the trailing slash).
    std::string path() const { return bank.string() + "/"; }
    std::filesystem::path operator/ (const std::string& name) const { return bank / name; }

    void addFolder (const std::string& folder) const;
    /// A 1080-byte preset file whose slot 1 holds `volume`; returns its path.
    std::filesystem::path addPreset (const std::string& folder, const std::string& preset, float volume = 0.5f) const;
    /// Sets a file's modification time to `secondsAgo` before a fixed instant.
    static void setAge (const std::filesystem::path& file, int secondsAgo);
    bool exists (const std::string& relative) const;

private:
    testsupport::TempDir dir;
    std::filesystem::path bank;
};

/// The engine's program side, reduced to what the library uses: the program
/// record, the reference copy and a log of what happened.
class FakeProgram final : public kelvor::ProgramPort
{
public:
    FakeProgram();

    kelvor::ProgramRecord record;
    std::array<float, kelvor::kNumParams> current {};
    std::array<float, kelvor::kNumParams> reference {};
    std::array<float, kelvor::kNumParams> edit {};
    bool modified = false;
    int selections = 0;
    std::vector<std::string> selectedNames; ///< "folder||preset" at each selection
    std::function<void()> onSelect;         ///< e.g. the recent list

    kelvor::ProgramRecord program() const override { return record; }
    void setProgramRecord (const kelvor::ProgramRecord& r) override { record = r; }
    void selectProgram() override;
    void programSaved() override;
    void clearParameters (const kelvor::ProgramRecord& defaults, int count) override;
    void revertToOriginal() override;
    void revertToEdited() override;
    void setProgramNames (const std::string& folder, const std::string& preset) override;

    std::string folderText() const;
    std::string presetText() const;
    /// Simulates an edit of one slot (as setParameter would).
    void edit1 (int slot, float value);
};
} // namespace presettest
