#pragma once
// The --plot picture: the pan position (left … right) and the input and
// output levels (dBFS) over the render's time, one PNG drawn with cairo.

#include "render/Render.h"

#include <string>

namespace render
{
/// Throws RenderError when the file cannot be written.
void writePlot (const std::string& path, const RenderResult& result, const std::string& title);
} // namespace render
