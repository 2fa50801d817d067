/*
 * Draws the --plot PNG with cairo as two stacked panels over the render's time: pan position
 * above, input and output peak levels in dB below. The trace's per-block points are first binned
 * into one Column per pixel of plot width; each column keeps the pan's range, sum and count and
 * the largest peaks. Grids, labels, the pan band and mean line, the level lines and legend are
 * then painted onto the surface in that order, so later strokes cover earlier ones. The image goes
 * through a stream callback, and any cairo or stream failure becomes a RenderError.
 */
#include "render/Plot.h"

#include "render/RenderError.h"
#include "sys/Paths.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <vector>

namespace render
{
namespace
{
// With these margins the plot area is 1200 - 70 - 24 = 1106 columns wide, and each panel is (720 -
// 48 - 44 - 40) / 2 = 294 pixels high.
constexpr int kWidth = 1200, kHeight = 720;
constexpr double kLeft = 70, kRight = 24, kTop = 48, kBottom = 44, kGap = 40;
// Levels at or below this are drawn on the bottom edge of the level panel; 0 dB is its top edge.
constexpr double kFloorDb = -60.0;

struct Rgb
{
    double r, g, b;
};
constexpr Rgb kPanColour { 0.13, 0.45, 0.75 }, kInputColour { 0.55, 0.55, 0.55 }, kLeftColour { 0.10, 0.55, 0.30 },
    kRightColour { 0.80, 0.25, 0.20 }, kGrid { 0.86, 0.86, 0.86 }, kText { 0.15, 0.15, 0.15 };

/// What one pixel column of the plot shows.
struct Column
{
    bool used = false;
    // panMin starts above and panMax below any pan from 0 to 1, so the first point of a column
    // sets both.
    float panMin = 1, panMax = 0, panSum = 0;
    int count = 0;
    float input = 0, outLeft = 0, outRight = 0;
};

// Zero or negative peaks map to the floor; for example a peak of 0.5 gives about -6.02 dB, and
// 0.0001 gives -80, clamped to -60.
double toDb (float peak) { return peak > 0.0f ? std::max (kFloorDb, 20.0 * std::log10 ((double) peak)) : kFloorDb; }

void colour (cairo_t* cr, Rgb c) { cairo_set_source_rgb (cr, c.r, c.g, c.b); }

void text (cairo_t* cr, double x, double y, const std::string& s, double size = 12, bool right = false)
{
    cairo_set_font_size (cr, size);
    cairo_text_extents_t e;
    cairo_text_extents (cr, s.c_str(), &e);
    // Right alignment moves the start back by the text's advance, so the string ends at x.
    cairo_move_to (cr, right ? x - e.x_advance : x, y);
    colour (cr, kText);
    cairo_show_text (cr, s.c_str());
}

/// A line through one value per used column.
template <typename Value>
void polyline (cairo_t* cr, const std::vector<Column>& cols, double x0, Rgb c, Value valueToY)
{
    bool drawing = false;
    for (size_t i = 0; i < cols.size(); ++i)
    {
        if (! cols[i].used)
            continue;
        // Each point sits on the middle of its pixel column; unused columns are skipped, so the
        // line joins straight across any gap between used ones.
        const double x = x0 + (double) i + 0.5, y = valueToY (cols[i]);
        if (drawing)
            cairo_line_to (cr, x, y);
        else
            cairo_move_to (cr, x, y);
        drawing = true;
    }
    // One stroke for the whole path; with no used column the path is empty and nothing is drawn.
    colour (cr, c);
    cairo_set_line_width (cr, 1.5);
    cairo_stroke (cr);
}

// Picks the first step that gives at most 12 time ticks; for 30 seconds, 2.0 gives 15 ticks, so
// 5.0 (6 ticks) is chosen.
double niceStep (double seconds)
{
    for (double step : { 0.1, 0.25, 0.5, 1.0, 2.0, 5.0, 10.0, 15.0, 30.0, 60.0, 120.0, 300.0, 600.0 })
        if (seconds / step <= 12)
            return step;
    return 1200.0;
}
} // namespace

void writePlot (const std::string& path, const RenderResult& result, const std::string& title)
{
    // The context is declared after the surface, so it is destroyed first, before the surface it
    // draws on.
    std::unique_ptr<cairo_surface_t, decltype (&cairo_surface_destroy)> surface (
        cairo_image_surface_create (CAIRO_FORMAT_RGB24, kWidth, kHeight), &cairo_surface_destroy);
    std::unique_ptr<cairo_t, decltype (&cairo_destroy)> context (cairo_create (surface.get()), &cairo_destroy);
    cairo_t* cr = context.get();
    cairo_select_font_face (cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_source_rgb (cr, 1, 1, 1);
    cairo_paint (cr);

    const double plotWidth = kWidth - kLeft - kRight;
    const double panelHeight = (kHeight - kTop - kBottom - kGap) / 2;
    const double panTop = kTop, levelTop = kTop + panelHeight + kGap;
    // A zero sample rate gives zero seconds, which later suppresses the time grid.
    const double seconds = result.sampleRate > 0 ? (double) result.frames / result.sampleRate : 0.0;

    // One column per pixel: the pan's mean and range, the levels' peaks.
    std::vector<Column> cols ((size_t) plotWidth);
    for (const PlotPoint& p : result.trace)
    {
        // A zero frame count puts every point in the first column; the min below keeps a
        // rounded-up index inside the last column.
        const double at = result.frames > 0 ? (double) p.frame / (double) result.frames : 0.0;
        Column& c = cols[std::min (cols.size() - 1, (size_t) (at * (double) cols.size()))];
        c.used = true;
        c.panMin = std::min (c.panMin, p.pan);
        c.panMax = std::max (c.panMax, p.pan);
        c.panSum += p.pan;
        ++c.count;
        c.input = std::max (c.input, p.input);
        c.outLeft = std::max (c.outLeft, p.outLeft);
        c.outRight = std::max (c.outRight, p.outRight);
    }

    text (cr, kLeft, 26, title, 15);

    // Grids and axes.
    cairo_set_line_width (cr, 1);
    for (double v : { 0.0, 0.25, 0.5, 0.75, 1.0 })
    {
        const double y = panTop + (1 - v) * panelHeight;
        colour (cr, kGrid);
        // The half-pixel offset centres a 1-pixel line on a pixel row, so it is not smeared over
        // two.
        cairo_move_to (cr, kLeft, y + 0.5);
        cairo_line_to (cr, kLeft + plotWidth, y + 0.5);
        cairo_stroke (cr);
    }
    text (cr, kLeft - 8, panTop + 4, "R", 12, true);
    text (cr, kLeft - 8, panTop + panelHeight / 2 + 4, "C", 12, true);
    text (cr, kLeft - 8, panTop + panelHeight + 4, "L", 12, true);
    text (cr, kLeft + plotWidth, panTop - 6, "pan position", 12, true);

    // Six lines, at 0, -12, -24, -36, -48 and -60 dB.
    for (double db = 0; db >= kFloorDb; db -= 12)
    {
        // For example -12 dB lands 12 / 60 × 294 ≈ 59 pixels below the level panel's top.
        const double y = levelTop + (db / kFloorDb) * panelHeight;
        colour (cr, kGrid);
        cairo_move_to (cr, kLeft, y + 0.5);
        cairo_line_to (cr, kLeft + plotWidth, y + 0.5);
        cairo_stroke (cr);
        char label[16];
        std::snprintf (label, sizeof (label), "%.0f dB", db);
        text (cr, kLeft - 8, y + 4, label, 11, true);
    }

    const double step = niceStep (seconds);
    // The seconds > 0 test avoids dividing by zero below, and the small tolerance keeps the last
    // tick when repeated additions of step overshoot seconds slightly.
    for (double t = 0; seconds > 0 && t <= seconds + 1e-9; t += step)
    {
        const double x = kLeft + t / seconds * plotWidth;
        colour (cr, kGrid);
        cairo_move_to (cr, x + 0.5, panTop);
        cairo_line_to (cr, x + 0.5, levelTop + panelHeight);
        cairo_stroke (cr);
        char label[16];
        std::snprintf (label, sizeof (label), step < 1 ? "%.2f s" : "%.0f s", t);
        text (cr, x - 14, kHeight - kBottom + 20, label, 11);
    }

    // The pan: its range within each column as a band, its mean as a line.
    colour (cr, { 0.80, 0.88, 0.96 });
    for (size_t i = 0; i < cols.size(); ++i)
        if (cols[i].used && cols[i].panMax > cols[i].panMin)
        {
            cairo_rectangle (cr, kLeft + (double) i, panTop + (1 - cols[i].panMax) * panelHeight, 1,
                             (cols[i].panMax - cols[i].panMin) * panelHeight);
            cairo_fill (cr);
        }
    // Used columns always have count of at least 1, so the mean never divides by zero.
    polyline (cr, cols, kLeft, kPanColour, [&] (const Column& c) { return panTop + (1 - c.panSum / c.count) * panelHeight; });

    const auto levelY = [&] (float peak) { return levelTop + toDb (peak) / kFloorDb * panelHeight; };
    polyline (cr, cols, kLeft, kLeftColour, [&] (const Column& c) { return levelY (c.outLeft); });
    polyline (cr, cols, kLeft, kRightColour, [&] (const Column& c) { return levelY (c.outRight); });
    const double dash[] = { 4.0, 3.0 }; // the input on top, dashed, where the outputs may cover it
    cairo_set_dash (cr, dash, 2, 0);
    polyline (cr, cols, kLeft, kInputColour, [&] (const Column& c) { return levelY (c.input); });
    cairo_set_dash (cr, nullptr, 0, 0);

    // Three entries 110 pixels apart fill the 330 pixels left of the right edge.
    double legendX = kLeft + plotWidth - 330;
    for (const auto& [name, c] : { std::pair { "input", kInputColour }, std::pair { "output L", kLeftColour },
                                   std::pair { "output R", kRightColour } })
    {
        colour (cr, c);
        cairo_rectangle (cr, legendX, levelTop - 15, 18, 4);
        cairo_fill (cr);
        text (cr, legendX + 24, levelTop - 9, name, 12);
        legendX += 110;
    }

    // Frames around the panels.
    colour (cr, kText);
    cairo_set_line_width (cr, 1);
    cairo_rectangle (cr, kLeft + 0.5, panTop + 0.5, plotWidth, panelHeight);
    cairo_rectangle (cr, kLeft + 0.5, levelTop + 0.5, plotWidth, panelHeight);
    cairo_stroke (cr);

    cairo_surface_flush (surface.get());
    // Written through a stream opened from the UTF-8 path (cairo's own file
    // call would read the name in the ANSI code page on Windows).
    std::ofstream out (sys::pathFromUtf8 (path), std::ios::binary | std::ios::trunc);
    const auto write = [] (void* closure, const unsigned char* data, unsigned int length) {
        auto& stream = *static_cast<std::ofstream*> (closure);
        stream.write (reinterpret_cast<const char*> (data), (std::streamsize) length);
        return stream ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR;
    };
    // When the file cannot be opened, cairo is not called and the status is a write error straight
    // away.
    cairo_status_t status = out ? cairo_surface_write_to_png_stream (surface.get(), write, &out) : CAIRO_STATUS_WRITE_ERROR;
    // Closing flushes the stream, so a failure during that flush shows up in the stream's state
    // here even after cairo reported success.
    out.close();
    if (status == CAIRO_STATUS_SUCCESS && ! out)
        status = CAIRO_STATUS_WRITE_ERROR;
    if (status != CAIRO_STATUS_SUCCESS)
        throw RenderError ("cannot write plot \"" + path + "\": " + cairo_status_to_string (status));
}
} // namespace render
