#pragma once
// What the preset library needs of the engine that owns the program: the
// program record, program selection and the few value-array operations of the
// preset commands. APlugin implements it; tests may use a small stand-in.

#include "core/model/ProgramRecord.h"

#include <string>

namespace kelvor
{
class ProgramPort
{
public:
    virtual ~ProgramPort() = default;

    /// A copy of the program record.
    virtual ProgramRecord program() const = 0;
    /// Replaces the program record (values and name) without applying it.
    virtual void setProgramRecord (const ProgramRecord& record) = 0;
    /// Selects program 0 again: applies the program record to the engine,
    /// resets the reference and edit copies and records the preset as recent.
    virtual void selectProgram() = 0;

    /// After a save: the program record becomes the current values and the
    /// reference copy; the modified flag is cleared.
    virtual void programSaved() = 0;
    /// Clear Preset: slots [0, count) of `defaults` go to the edit copy, the
    /// current values and the program record; modified; editor refresh.
    virtual void clearParameters (const ProgramRecord& defaults, int count) = 0;
    /// Revert to Original: the reference copy goes to the current values and
    /// the program record; modified cleared; editor refresh.
    virtual void revertToOriginal() = 0;
    /// Revert to Edited: the edit copy goes to the program record and the
    /// engine takes the values over; the host is told the program name;
    /// modified; editor refresh.
    virtual void revertToEdited() = 0;
    /// Default Preset: the folder and preset names go into the program
    /// record's name and text slots and into the current values and edit copy.
    virtual void setProgramNames (const std::string& folder, const std::string& preset) = 0;
};
} // namespace kelvor
