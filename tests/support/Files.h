#pragma once
// Reading back the files a test made or had the code under test write.

#include <filesystem>
#include <string>

namespace testsupport
{
/// The whole content of `path`, byte for byte (empty when it cannot be read).
std::string readFile (const std::filesystem::path& path);
} // namespace testsupport
