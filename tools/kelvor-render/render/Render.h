#pragma once
// The render: KELVOR.so loaded through its entry point by our host library,
// set up from the options (preset, parameters, host identity, tempo,
// transport), fed the input file in blocks with the MIDI file's events at
// their sample positions, and its output written to the output file. What
// the plot needs is collected per block.

#include "render/Options.h"

#include "host/Host.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace render
{
/// One block of the render as the plot shows it.
struct PlotPoint
{
    int64_t frame;   ///< first frame of the block
    float pan;       ///< pan position (slot 3) after the block, 0 left … 1 right
    float input;     ///< peak of the input (both channels)
    float outLeft;   ///< peak of the left output
    float outRight;  ///< peak of the right output
};

struct RenderResult
{
    int sampleRate = 0;
    int64_t frames = 0; ///< frames written
    std::vector<PlotPoint> trace;
};

/// The slot a --set name means: a slot number 0..255, or a parameter name
/// (case-insensitive). Throws RenderError for an unknown name.
int findParameter (const host::Plugin& plugin, const std::string& name);

/// Applies one "NAME=VALUE" setting; throws RenderError for an unknown name
/// or a value that is not a number from 0 to 1.
void applySetting (host::Plugin& plugin, const std::string& setting);

/// Runs the whole render; `progress` is told the fraction done.
RenderResult renderFile (const Options& options, const std::function<void (double)>& progress);

/// The parameter list of --list-parameters.
std::string parameterList (const Options& options);
} // namespace render
