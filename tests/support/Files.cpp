/*
 * Reads a whole file into a string through istreambuf iterators, in binary mode; a file that
 * cannot be opened yields an empty string.
 */
#include "Files.h"

#include <fstream>
#include <iterator>

namespace testsupport
{
std::string readFile (const std::filesystem::path& path)
{
    std::ifstream in (path, std::ios::binary);
    return { std::istreambuf_iterator<char> (in), std::istreambuf_iterator<char>() };
}
} // namespace testsupport
