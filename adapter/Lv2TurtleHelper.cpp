// The build step that writes KELVOR.lv2's manifest.ttl, dsp.ttl and ui.ttl:
// JUCE's helper program, which loads the built LV2 binary and asks it for
// them. Two things of JUCE's description are then taken out again:
// - the core's hidden parameters ("internal_<index>": slots without a name,
//   among them the preset and folder name texts), which JUCE lists as LV2
//   parameters; hosts would offer about a hundred meaningless controls
//   (the VST3 build marks them not automatable, LV2 has no such mark). The
//   whole state travels in the plug-in's state, so nothing is lost;
// - the host preset JUCE writes for every program: the core's single program
//   is whatever preset the library loaded, so the host's list would offer
//   one entry named after the preset current at build time ("Unknown
//   Preset"). The library is the core's own business. Loading the plug-in loads the core, which reads its settings and its
// preset library; on the builder's own home folder the files would depend on
// what that machine has installed, and the core could touch the builder's
// settings. Before the helper's main() runs, home, settings and data point at
// a fresh folder of the build, so that every build writes the same files.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace
{
struct IsolatedHome
{
    IsolatedHome()
    {
        namespace fs = std::filesystem;
        const fs::path home = KELVOR_LV2_HELPER_HOME;
        std::error_code ignored;
        fs::remove_all (home, ignored);
        fs::create_directories (home, ignored);
        setenv ("HOME", home.c_str(), 1);
        setenv ("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
        setenv ("XDG_DATA_HOME", (home / ".local" / "share").c_str(), 1);
        setenv ("KELVOR_CONFIG_DIR", (home / ".config" / "Tolvane").c_str(), 1);
        setenv ("KELVOR_DATA_DIR", (home / ".local" / "share" / "Tolvane").c_str(), 1);
        setenv ("KELVOR_DIALOGS", "headless", 1);
    }
};
const IsolatedHome isolatedHome;
} // namespace

#define main juceTurtleDumpMain
#include <juce_audio_plugin_client/LV2/juce_LV2TurtleDumpProgram.cpp>
#undef main

namespace
{
using Keep = std::function<bool (const std::string&)>;

/// The statements of a file as JUCE writes them: separated by blank lines;
/// those `keep` refuses are left out.
std::string keptStatements (const std::string& ttl, const Keep& keep)
{
    std::string result;
    size_t from = 0;
    while (from < ttl.size())
    {
        const size_t end = ttl.find ("\n\n", from);
        const size_t next = end == std::string::npos ? ttl.size() : end + 2;
        const std::string statement = ttl.substr (from, next - from);
        if (keep (statement))
            result += statement;
        from = next;
    }
    return result;
}

/// The object list after `predicate` ("\tpatch:writable"), one object a line
/// ("\t\tplug:x ," ... "\t\tplug:y ;"), without the objects `keep` refuses.
std::string keptListObjects (const std::string& ttl, const std::string& predicate, const Keep& keep)
{
    const size_t head = ttl.find ("\t" + predicate + "\n");
    if (head == std::string::npos)
        return ttl;
    const size_t first = head + predicate.size() + 2;
    const size_t last = ttl.find (" ;\n", first);
    if (last == std::string::npos)
        return ttl;
    std::vector<std::string> kept;
    std::istringstream lines (ttl.substr (first, last - first));
    for (std::string line; std::getline (lines, line);)
    {
        const size_t start = line.find_first_not_of ('\t');
        std::string object = start == std::string::npos ? std::string() : line.substr (start);
        if (object.size() > 2 && object.compare (object.size() - 2, 2, " ,") == 0)
            object.resize (object.size() - 2);
        if (! object.empty() && keep (object))
            kept.push_back (object);
    }
    std::string list;
    for (size_t i = 0; i < kept.size(); ++i)
        list += "\t\t" + kept[i] + (i + 1 < kept.size() ? " ,\n" : "");
    if (kept.empty())
        return ttl.substr (0, head) + ttl.substr (last + 3);
    return ttl.substr (0, first) + list + ttl.substr (last);
}

bool rewrite (const std::filesystem::path& file, const std::function<std::string (const std::string&)>& change)
{
    std::ifstream in (file, std::ios::binary);
    if (! in)
        return false;
    std::ostringstream text;
    text << in.rdbuf();
    in.close();
    std::ofstream out (file, std::ios::binary | std::ios::trunc);
    out << change (text.str());
    return static_cast<bool> (out);
}
} // namespace

int main (int argc, const char** argv)
{
    if (const int written = juceTurtleDumpMain (argc, argv); written != 0)
        return written;
    namespace fs = std::filesystem;
    const fs::path bundle = fs::path (argv[1]).parent_path();

    const std::regex hiddenParameter ("plug:internal_[0-9]+");
    const Keep shown = [&] (const std::string& text) {
        std::smatch m;
        return ! (std::regex_search (text, m, hiddenParameter) && m.position (0) == 0);
    };
    const bool dsp = rewrite (bundle / "dsp.ttl", [&] (const std::string& ttl) {
        std::string result = keptStatements (ttl, shown);
        for (const char* predicate : { "patch:writable", "patch:readable" })
            result = keptListObjects (result, predicate, shown);
        return result;
    });
    const bool manifest = rewrite (bundle / "manifest.ttl", [] (const std::string& ttl) {
        return keptStatements (ttl, [] (const std::string& statement) { return statement.find ("a pset:Preset") == std::string::npos; });
    });
    if (! dsp || ! manifest)
    {
        std::cerr << "juce_lv2_helper: cannot rewrite the .ttl files in " << bundle << "\n";
        return 1;
    }
    return 0;
}
