/*
 * Turns the command line into an Options value and supplies the help text. parseArguments walks
 * the arguments once. Options that take a value consume the next argument, numeric ones are
 * range-checked through number, and any other argument not starting with a dash is kept as a file
 * name. Help and the parameter list return early, before the two file names are required.
 */
#include "render/Options.h"

#include "render/RenderError.h"

#include <cmath>
#include <cstdlib>

namespace render
{
namespace
{
// The largest value that --block accepts.
constexpr int kMaxBlock = 65536;

// Accepts only text that strtod consumes entirely and that gives a finite value inside [low,
// high]. For the range 1 to 999, "120" passes, while "120bpm", "nan", "inf" and "0" are refused.
// The message shows both bounds as whole numbers.
double number (const std::string& option, const std::string& text, double low, double high)
{
    char* end = nullptr;
    const double v = std::strtod (text.c_str(), &end);
    if (text.empty() || end == nullptr || *end != 0 || ! std::isfinite (v) || v < low || v > high)
        throw RenderError ("the value of " + option + " must be a number from " + std::to_string ((long long) low) + " to "
                           + std::to_string ((long long) high) + ", not \"" + text + "\"");
    return v;
}
} // namespace

// The --help text, with the default plug-in path inserted into the --plugin line.
std::string usageText (const std::string& defaultPlugin)
{
    return "Usage: kelvor-render [options] INPUT OUTPUT\n"
           "\n"
           "Renders an audio file (WAV, FLAC or AIFF) through the KELVOR plug-in at the\n"
           "file's sample rate. A mono input feeds both plug-in inputs (of more than two\n"
           "channels the first two are used); the output is stereo, in the format its\n"
           "extension names (.wav, .flac, .aif/.aiff).\n"
           "\n"
           "Options:\n"
           "  --set NAME=VALUE     set a parameter, by name or slot number, to a value\n"
           "                       from 0 to 1 (repeatable; applied in order, after --preset)\n"
           "  --preset FILE.fxp    load a preset file first; or a preset of the installed\n"
           "                       library by its key, \"Folder||Preset\" or \"Folder/Preset\"\n"
           "  --midi FILE.mid      play a Standard MIDI File (format 0 or 1) into the plug-in\n"
           "  --tempo BPM          host tempo (default 120)\n"
           "  --stopped            keep the host transport stopped (default: it starts playing\n"
           "                       with the input's first sample)\n"
           "  --block N            samples per processing block (default 512, at most 65536)\n"
           "  --tail SECONDS       render this much silence after the input (default 0)\n"
           "  --host-vendor TEXT   host vendor string the plug-in sees (default \"Tolvane\")\n"
           "  --host-product TEXT  host product string the plug-in sees (default \"kelvor-render\")\n"
           "  --plot FILE.png      draw the pan position and the input/output levels over time\n"
           "  --plugin PATH        the KELVOR.so to load (default " + defaultPlugin + ")\n"
           "  --list-parameters    print the parameters' slot numbers and names, then exit\n"
           "  --quiet              no progress bar\n"
           "  -h, --help           this text\n"
           "\n"
           "Example: kelvor-render --set \"Disrupt Lazy Mode On=1\" in.wav out.wav --plot out.png\n"
           "\n"
           "With a spring time other than \"Off\", a pan position set away from the rest\n"
           "position springs back to it when processing starts, as in any host.\n";
}

Options parseArguments (const std::vector<std::string>& args, const std::string& defaultPlugin)
{
    Options o;
    // Set first so that a --plugin given later on the command line replaces it.
    o.plugin = defaultPlugin;
    std::vector<std::string> files;
    for (size_t i = 0; i < args.size(); ++i)
    {
        const std::string& a = args[i];
        // Advances i past the value, so the value is never read again as an option or a file name.
        // An option given as the last argument has no value and is refused.
        const auto value = [&] () -> const std::string& {
            if (i + 1 >= args.size())
                throw RenderError ("option " + a + " needs a value (see --help)");
            return args[++i];
        };
        // Options may come in any order and may repeat. A repeated single-valued option keeps its
        // last value, while --set values accumulate.
        if (a == "-h" || a == "--help")
            o.help = true;
        else if (a == "--set")
        {
            const std::string& s = value();
            // Only the presence of '=' is checked here; the name and value are kept as written, in
            // command-line order.
            if (s.find ('=') == std::string::npos)
                throw RenderError ("--set needs NAME=VALUE, not \"" + s + "\"");
            o.sets.push_back (s);
        }
        else if (a == "--preset")
            o.preset = value();
        else if (a == "--midi")
            o.midi = value();
        else if (a == "--plot")
            o.plot = value();
        else if (a == "--plugin")
            o.plugin = value();
        else if (a == "--tempo")
            o.tempo = number (a, value(), 1, 999);
        else if (a == "--block")
        {
            const std::string& v = value();
            const double b = number (a, v, 1, kMaxBlock);
            // number has already bounded the value; this check refuses fractions, so "512.5" fails
            // while "1e3" passes as 1000.
            if (b != std::floor (b))
                throw RenderError ("the value of --block must be a whole number, not \"" + v + "\"");
            o.block = (int) b;
        }
        else if (a == "--tail")
            o.tailSeconds = number (a, value(), 0, 3600);
        else if (a == "--stopped")
            o.playing = false;
        else if (a == "--host-vendor")
            o.hostVendor = value();
        else if (a == "--host-product")
            o.hostProduct = value();
        else if (a == "--quiet")
            o.quiet = true;
        else if (a == "--list-parameters")
            o.listParameters = true;
        else if (a.size() > 1 && a[0] == '-')
            throw RenderError ("unknown option " + a + " (see --help)");
        else
            files.push_back (a);
    }
    // With --help or --list-parameters, file names are neither required nor stored, so
    // "kelvor-render --help" alone succeeds.
    if (o.help || o.listParameters)
        return o;
    // Exactly two file names are needed. A lone "-" counts as a file name, because only longer
    // arguments that begin with a dash are taken as options.
    if (files.size() != 2)
        throw RenderError ("expected an input and an output file, got " + std::to_string (files.size()) + " file names (see --help)");
    // The first name is the input and the second the output, whatever options lie between them.
    o.input = files[0];
    o.output = files[1];
    return o;
}
} // namespace render
