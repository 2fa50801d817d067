/*
 * Implements the Painter: it owns a cairo context on the bitmap's surface, scaled so callers draw
 * in 100 % layout units, and frame() swaps that scale for a per-frame one in strips. The box and
 * circle helpers start new paths, except roundedBox, which appends a sub-path for callers that
 * build their own path. Text uses the two fonts loaded at construction, with optional tracking
 * spread per UTF-8 character. The palette's colours are built here with rgb.
 */
#include "Painter.h"

#include <cmath>

namespace skingen
{
Rgb rgb (int r, int g, int b, double a)
{
    // Channels from 0–255 become 0–1 doubles, e.g. 176 gives 0.690; alpha is passed through as
    // given.
    return { r / 255.0, g / 255.0, b / 255.0, a };
}

namespace palette
{
    const Rgb panel = rgb (28, 29, 32);
    const Rgb panelTop = rgb (38, 40, 44);
    const Rgb section = rgb (35, 37, 41);
    const Rgb sectionEdge = rgb (52, 55, 60);
    const Rgb well = rgb (16, 17, 19);
    const Rgb wellEdge = rgb (8, 8, 9);
    const Rgb text = rgb (196, 198, 200);
    const Rgb dimText = rgb (134, 134, 134);
    const Rgb faintText = rgb (92, 94, 98);
    const Rgb accent = rgb (176, 195, 0);
    const Rgb accentDark = rgb (70, 78, 12);
    const Rgb light = rgb (214, 217, 206);
    const Rgb lightText = rgb (33, 32, 31);
} // namespace palette

// Both fonts are loaded once per Painter; the size of 10 is replaced on every use by useFont.
Painter::Painter (gui::Bitmap& bitmap, double factor)
    : c (cairo_create (bitmap.surface())), f (factor), regular (gui::Font::create ("Arial", 10)),
      boldFont (gui::Font::create ("Arial", 10, gui::Font::bold))
{
    // The factor scale lasts until the first frame() call, which resets the matrix.
    cairo_scale (c, f, f);
    cairo_set_line_join (c, CAIRO_LINE_JOIN_ROUND);
}

Painter::~Painter()
{
    // The context created in the constructor is released here; copying is disabled, so it is
    // released only once.
    cairo_destroy (c);
}

void Painter::frame (double offsetPixels, double fx, double fy)
{
    // Resetting to identity drops the constructor's scale and any earlier frame's transform, and
    // the translate comes before the scale so the offset stays in pixels.
    cairo_identity_matrix (c);
    cairo_translate (c, 0, offsetPixels);
    cairo_scale (c, fx, fy);
    cairo_new_path (c);
}

void Painter::source (const Rgb& col)
{
    cairo_set_source_rgba (c, col.r, col.g, col.b, col.a);
}

void Painter::roundedBox (double x, double y, double w, double h, double r)
{
    // The radius is clamped to half the smaller side, e.g. w = 10, h = 4, r = 5 gives r = 2 and
    // rounded ends.
    r = std::min (r, std::min (w, h) / 2);
    // A new sub-path keeps the first arc from joining the current point; the existing path is not
    // cleared, so callers clear it first.
    cairo_new_sub_path (c);
    cairo_arc (c, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc (c, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc (c, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc (c, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path (c);
}

void Painter::fillBox (double x, double y, double w, double h, double r, const Rgb& fill)
{
    cairo_new_path (c);
    roundedBox (x, y, w, h, r);
    source (fill);
    cairo_fill (c);
}

void Painter::strokeBox (double x, double y, double w, double h, double r, const Rgb& stroke, double width)
{
    cairo_new_path (c);
    // The path is inset by half the line width so the stroke stays inside the box, e.g. width 1 at
    // x = 1 puts the path at 1.5 and the ink from 1 to 2.
    roundedBox (x + width / 2, y + width / 2, w - width, h - width, r);
    source (stroke);
    cairo_set_line_width (c, width);
    cairo_stroke (c);
}

void Painter::well (double x, double y, double w, double h, double r)
{
    // A 5 % white halo one unit wider on every side, then the dark edge colour over the box.
    fillBox (x - 1, y - 1, w + 2, h + 2, r + 1, rgb (255, 255, 255, 0.05));
    fillBox (x, y, w, h, r, palette::wellEdge);
    // The well fill starts one unit lower, leaving a 1-unit line of the edge colour showing along
    // the top.
    fillBox (x, y + 1, w, h - 1, r, palette::well);
}

void Painter::section (double x, double y, double w, double h, const std::string& title)
{
    cairo_new_path (c);
    roundedBox (x, y, w, h, 6);
    cairo_pattern_t* g = cairo_pattern_create_linear (0, y, 0, y + h);
    cairo_pattern_add_color_stop_rgb (g, 0, 0.150, 0.157, 0.172);
    cairo_pattern_add_color_stop_rgb (g, 1, 0.122, 0.128, 0.140);
    cairo_set_source (c, g);
    cairo_fill (c);
    cairo_pattern_destroy (g);
    strokeBox (x, y, w, h, 6, palette::sectionEdge, 1);
    if (! title.empty())
    {
        text (title, x + 10, y + 9, 8, palette::faintText, Align::left, true, 1.2);
        const double tw = textWidth (title, 8, true, 1.2);
        cairo_new_path (c);
        // The rule starts 6 units after the title's tracked width and stops 10 units short of the
        // right edge; y + 9.5 puts the 1-unit line on a pixel row at 100 %.
        cairo_move_to (c, x + 16 + tw, y + 9.5);
        cairo_line_to (c, x + w - 10, y + 9.5);
        source (rgb (255, 255, 255, 0.06));
        cairo_set_line_width (c, 1);
        cairo_stroke (c);
    }
}

void Painter::useFont (double size, bool bold)
{
    cairo_set_font_face (c, (bold ? boldFont : regular)->face());
    cairo_set_font_size (c, size);
}

double Painter::textWidth (const std::string& s, double size, bool bold, double tracking)
{
    useFont (size, bold);
    cairo_text_extents_t e;
    cairo_text_extents (c, s.c_str(), &e);
    std::size_t characters = 0;
    for (char ch : s)
        if ((static_cast<unsigned char> (ch) & 0xC0) != 0x80) ++characters;
    // Tracking is added once per gap between characters, e.g. "EDIT" with 0.8 adds 2.4; an empty
    // string adds nothing.
    return e.x_advance + tracking * double (characters > 0 ? characters - 1 : 0);
}

void Painter::text (const std::string& s, double x, double midY, double size, const Rgb& colour, Align align, bool bold,
                    double tracking)
{
    useFont (size, bold);
    const double w = textWidth (s, size, bold, tracking);
    // Alignment uses the tracked width, so centred tracked text stays centred.
    if (align == Align::centre) x -= w / 2;
    else if (align == Align::right) x -= w;
    cairo_font_extents_t fe;
    cairo_font_extents (c, &fe);
    // Puts the middle of the ascent-to-descent box on midY, then lifts it half a unit.
    const double baseline = midY + (fe.ascent - fe.descent) / 2 - 0.5;
    source (colour);
    // Without tracking, the whole string is drawn at once.
    if (tracking == 0.0)
    {
        cairo_move_to (c, x, baseline);
        cairo_show_text (c, s.c_str());
        return;
    }
    for (std::size_t i = 0; i < s.size();)
    {
        // One whole UTF-8 character at a time.
        std::size_t n = 1;
        while (i + n < s.size() && (static_cast<unsigned char> (s[i + n]) & 0xC0) == 0x80) ++n;
        // Each character is placed at x and then x moves by that character's own advance plus the
        // tracking.
        const std::string one = s.substr (i, n);
        i += n;
        cairo_move_to (c, x, baseline);
        cairo_show_text (c, one.c_str());
        cairo_text_extents_t e;
        cairo_text_extents (c, one.c_str(), &e);
        x += e.x_advance + tracking;
    }
}

void Painter::circle (double cx, double cy, double r)
{
    // Each call starts a new path holding only the full circle, for the caller to fill or stroke.
    cairo_new_path (c);
    cairo_arc (c, cx, cy, r, 0, 2 * M_PI);
}

void Painter::glow (double cx, double cy, double r, const Rgb& col, double strength)
{
    // Opacity falls from strength at the centre to 0 at radius r; under a non-uniform scale the
    // filled circle becomes an ellipse.
    cairo_pattern_t* g = cairo_pattern_create_radial (cx, cy, 0, cx, cy, r);
    cairo_pattern_add_color_stop_rgba (g, 0, col.r, col.g, col.b, strength);
    cairo_pattern_add_color_stop_rgba (g, 1, col.r, col.g, col.b, 0);
    circle (cx, cy, r);
    cairo_set_source (c, g);
    cairo_fill (c);
    cairo_pattern_destroy (g);
}
} // namespace skingen
