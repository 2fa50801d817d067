#include "core/presets/PathSafety.h"

namespace kelvor::library
{
bool isSafeFolderName (std::string_view name) noexcept
{
    if (name.empty() || name == "." || name == "..")
        return false;
    return name.find ('/') == std::string_view::npos && name.find ('\0') == std::string_view::npos;
}

std::string unsafeFolderNameMessage (std::string_view name)
{
    return "The folder name \"" + std::string (name) + "\" cannot be used: a folder name cannot contain \"/\" and cannot be \".\" or \"..\"";
}
} // namespace kelvor::library
