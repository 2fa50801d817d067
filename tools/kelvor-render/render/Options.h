#pragma once
// kelvor-render's command line.

#include <string>
#include <vector>

namespace render
{
struct Options
{
    std::string plugin;             ///< KELVOR.so to load
    std::string input, output;      ///< audio files (WAV, FLAC, AIFF)
    std::string preset;             ///< .fxp applied before the --set values
    std::vector<std::string> sets;  ///< "NAME=VALUE" or "SLOT=VALUE", in order
    std::string midi;               ///< Standard MIDI File played into the plug-in
    std::string plot;               ///< PNG of pan position and levels
    int block = 512;
    double tempo = 120.0;
    bool playing = true;
    double tailSeconds = 0.0;
    std::string hostVendor = "Tolvane";
    std::string hostProduct = "kelvor-render";
    bool quiet = false;
    bool listParameters = false;
    bool help = false;
};

/// Parses the arguments; throws RenderError with a usage hint on a mistake.
Options parseArguments (const std::vector<std::string>& args, const std::string& defaultPlugin);

/// The --help text.
std::string usageText (const std::string& defaultPlugin);
} // namespace render
