// kelvor-render: renders an audio file through KELVOR.so, loaded through its
// VST 2.4 entry point like any host loads it. See --help.

#include "render/Options.h"
#include "render/Plot.h"
#include "render/ProgressBar.h"
#include "render/Render.h"
#include "render/RenderError.h"
#include "sys/Files.h"
#include "sys/Paths.h"
#include "sys/Process.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
/// The core to render through when --plugin is not given: the one of the
/// installation kelvor-render belongs to (a package's /usr/bin/kelvor-render
/// uses /usr/lib/vst/Tolvane/KELVOR/KELVOR.so), else the core of the build
/// it came from, else the user's installed core; when none is there, the
/// build's, which the error then names.
std::string defaultCore()
{
    const std::filesystem::path tail = std::filesystem::path ("Tolvane") / "KELVOR" / "KELVOR.so";
    const std::filesystem::path installed = sys::installedVst2Dir (sys::executableFile());
    std::vector<std::filesystem::path> candidates;
    if (! installed.empty())
        candidates.push_back (installed / tail);
    candidates.push_back (KELVOR_DEFAULT_PLUGIN);
    candidates.push_back (sys::vst2Dir() / tail);
    for (const auto& core : candidates)
        if (sys::files::isRegularFile (core))
            return sys::utf8FromPath (core);
    return KELVOR_DEFAULT_PLUGIN;
}
} // namespace

int main (int argc, char** argv)
{
    // A command-line render must never wait on a dialog of the plug-in (for
    // example about a missing preset library): its messages go to standard
    // error instead. A value set by the user is kept.
#ifdef _WIN32
    if (std::getenv ("KELVOR_DIALOGS") == nullptr)
        _putenv_s ("KELVOR_DIALOGS", "headless");
#else
    setenv ("KELVOR_DIALOGS", "headless", 0);
#endif
    const std::string defaultPlugin = defaultCore();
    try
    {
        const render::Options options = render::parseArguments (sys::programArguments (argc, argv), defaultPlugin);
        if (options.help)
        {
            std::fputs (render::usageText (defaultPlugin).c_str(), stdout);
            return 0;
        }
        if (options.listParameters)
        {
            std::fputs (render::parameterList (options).c_str(), stdout);
            return 0;
        }

        render::ProgressBar bar (! options.quiet);
        const render::RenderResult result = render::renderFile (options, [&] (double f) { bar.update (f); });
        bar.finish();
        std::printf ("Wrote %s: %lld frames, %d Hz, stereo (%.2f s)\n", options.output.c_str(), (long long) result.frames,
                     result.sampleRate, (double) result.frames / result.sampleRate);
        if (! options.plot.empty())
        {
            const std::string title = "KELVOR: " + sys::utf8FromPath (sys::pathFromUtf8 (options.input).filename()) + " → "
                                      + sys::utf8FromPath (sys::pathFromUtf8 (options.output).filename());
            render::writePlot (options.plot, result, title);
            std::printf ("Wrote %s\n", options.plot.c_str());
        }
        return 0;
    }
    catch (const std::exception& e)
    {
        std::fprintf (stderr, "kelvor-render: %s\n", e.what());
        return 1;
    }
}
