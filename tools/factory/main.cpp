// kelvor-factory TABLE BANK_FOLDER
// Build-time generator of the factory library: reads the readable preset
// table and writes the library folders and .fxp files under BANK_FOLDER.

#include "tools/factory/FactoryTable.h"

#include <cstdio>
#include <fstream>
#include <sstream>

int main (int argc, char** argv)
{
    // Exit status is 2 for wrong usage, 1 when the table cannot be read, has errors or cannot be
    // written, and 0 on success.
    if (argc != 3)
    {
        std::fprintf (stderr, "usage: kelvor-factory TABLE BANK_FOLDER\n");
        return 2;
    }
    // Read in binary, so carriage returns reach the parser, whose trimming removes them.
    std::ifstream in (argv[1], std::ios::binary);
    if (! in)
    {
        std::fprintf (stderr, "kelvor-factory: cannot read %s\n", argv[1]);
        return 1;
    }
    std::ostringstream text;
    text << in.rdbuf();

    // Every parse error is printed, prefixed with the table's path, before giving up; nothing is
    // written when there is any.
    const kelvor::factory::FactoryTable table = kelvor::factory::parseFactoryTable (text.str());
    for (const std::string& e : table.errors)
        std::fprintf (stderr, "%s:%s\n", argv[1], e.c_str());
    if (! table.errors.empty())
        return 1;

    std::vector<std::string> errors;
    if (! kelvor::factory::writeFactoryLibrary (table, argv[2], errors))
    {
        for (const std::string& e : errors)
            std::fprintf (stderr, "kelvor-factory: %s\n", e.c_str());
        return 1;
    }
    // The summary counts presets over all folders.
    size_t count = 0;
    for (const auto& f : table.folders)
        count += f.presets.size();
    std::printf ("kelvor-factory: %zu presets in %zu folders written to %s\n", count, table.folders.size(), argv[2]);
    return 0;
}
