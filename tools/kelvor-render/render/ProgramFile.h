#pragma once
// Reading a VST program file (.fxp) the way a host does: the header is
// checked ("CcnK", a program of parameter values "FxCk", the plug-in's ID)
// and the big-endian values are returned for the host to set one by one.
// Every read is bounded by the file's size.

#include <cstdint>
#include <string>
#include <vector>

namespace render
{
struct ProgramFile
{
    std::string name;          ///< the program name field, up to its terminator
    std::vector<float> values; ///< one per parameter, in slot order
};

/// `pluginId` is the four-character code the file must name.
ProgramFile parseProgramFile (const std::vector<uint8_t>& bytes, int32_t pluginId, const std::string& fileName);
ProgramFile readProgramFile (const std::string& path, int32_t pluginId);
} // namespace render
