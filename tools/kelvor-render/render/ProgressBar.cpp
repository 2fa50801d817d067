/*
 * Draws the bar only when wanted and standard error is a terminal, redrawing the same line with a
 * carriage return only when the whole percentage changes; finish ends that line once something was
 * drawn.
 */
#include "render/ProgressBar.h"

#include <cstdio>
#include <string>
#include <unistd.h>

namespace render
{
namespace
{
constexpr int kBarWidth = 40;
}

ProgressBar::ProgressBar (bool wanted) : enabled (wanted && isatty (STDERR_FILENO) == 1) {}

void ProgressBar::update (double fraction)
{
    if (! enabled)
        return;
    // The nudge keeps 0.29 × 100, which is 28.999… in double, at 29.
    const int percent = (int) (fraction * 100.0 + 1e-9);
    if (percent == shown)
        return;
    shown = percent;
    const int filled = percent * kBarWidth / 100;
    std::fprintf (stderr, "\rRendering [%s%s] %3d%%", std::string ((size_t) filled, '#').c_str(),
                  std::string ((size_t) (kBarWidth - filled), '-').c_str(), percent);
    std::fflush (stderr);
}

void ProgressBar::finish()
{
    if (enabled && shown >= 0)
        std::fputc ('\n', stderr);
    shown = -1;
}
} // namespace render
