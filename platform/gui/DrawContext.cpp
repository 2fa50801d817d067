/*
 * Implements DrawContext on a cairo context made over the target bitmap's surface. It tracks two
 * rectangles: area, the outer limit, and clip, which always lies inside area. Each change to
 * either rebuilds cairo's clip from clip. Every drawing call starts its own path and sets its own
 * source, so only penPos carries over between calls, and only for lineTo. The destructor flushes
 * the surface so the bitmap's memory holds the result.
 */
#include "gui/DrawContext.h"

#include <cairo.h>

#include <cmath>
#include <numbers>
#include <string>

namespace gui
{
namespace
{
void setSource (cairo_t* cr, Color c)
{
    // Colour channels of 0..255 map to cairo's 0..1.
    cairo_set_source_rgba (cr, c.r / 255.0, c.g / 255.0, c.b / 255.0, c.a / 255.0);
}
} // namespace

std::shared_ptr<const Font> defaultFont()
{
    // Resolved once: the result never changes, so sharing it is safe.
    static const std::shared_ptr<const Font> font = Font::create ("Arial", 11);
    return font;
}

DrawContext::DrawContext (Bitmap& t) : target (t), cr (cairo_create (t.surface())), area (t.bounds()), clip (area)
{
    // At first both area and clip are the whole bitmap.
    applyClip();
}

DrawContext::~DrawContext()
{
    cairo_destroy (cr);
    cairo_surface_flush (target.surface());
}

void DrawContext::applyClip()
{
    // cairo_clip only narrows the existing clip, so it is reset first; without the reset a wider
    // clip could never be restored.
    cairo_reset_clip (cr);
    cairo_new_path (cr);
    cairo_rectangle (cr, clip.left, clip.top, clip.width(), clip.height());
    cairo_clip (cr);
}

void DrawContext::setAreaLimit (const Rect& r)
{
    // The area is kept inside the bitmap.
    area = r.intersection (target.bounds());
    clip = area;
    applyClip();
}

void DrawContext::setClipRect (const Rect& r)
{
    // A clip can never reach outside the area limit.
    clip = r.intersection (area);
    applyClip();
}

void DrawContext::resetClipRect()
{
    clip = area;
    applyClip();
}

void DrawContext::strokeLine (double x1, double y1, double x2, double y2)
{
    cairo_new_path (cr);
    // Centre the stroke so that it covers whole pixels (see the class comment).
    const double centre = (lineWidth % 2) ? 0.5 : 0.0;
    if (x1 == x2)
    {
        x1 += centre;
        x2 += centre;
        // Include the end pixel, as a pixel line from y1 to y2 does.
        if (y2 >= y1) { y2 += 1.0; } else { y1 += 1.0; }
    }
    else if (y1 == y2)
    {
        y1 += centre;
        y2 += centre;
        // Example: from x 2 to 5 becomes 2 to 6, so pixels 2..5 are covered.
        if (x2 >= x1) { x2 += 1.0; } else { x1 += 1.0; }
    }
    else
    {
        // Diagonal lines join pixel centres.
        x1 += 0.5; y1 += 0.5; x2 += 0.5; y2 += 0.5;
    }
    cairo_move_to (cr, x1, y1);
    cairo_line_to (cr, x2, y2);
    // Butt caps end the stroke exactly at the adjusted end points.
    cairo_set_line_cap (cr, CAIRO_LINE_CAP_BUTT);
    strokePath (lineStyle);
}

void DrawContext::strokePath (LineStyle style)
{
    cairo_set_line_width (cr, lineWidth);
    if (style == LineStyle::dashed)
    {
        // A one-entry dash array makes dashes and gaps the same length.
        const double dash = 3.0 * lineWidth;
        cairo_set_dash (cr, &dash, 1, 0.0);
    }
    else
        cairo_set_dash (cr, nullptr, 0, 0.0);
    setSource (cr, frameColor);
    cairo_stroke (cr);
}

void DrawContext::lineTo (Point p)
{
    strokeLine (penPos.x, penPos.y, p.x, p.y);
    // Moving the pen lets consecutive lineTo calls chain into a polyline.
    penPos = p;
}

void DrawContext::drawLine (Point from, Point to)
{
    moveTo (from);
    lineTo (to);
}

void DrawContext::drawRect (const Rect& r, DrawStyle style)
{
    if (r.isEmpty()) return;
    if (style != DrawStyle::stroked)
    {
        cairo_new_path (cr);
        cairo_rectangle (cr, r.left, r.top, r.width(), r.height());
        setSource (cr, fillColor);
        cairo_fill (cr);
    }
    if (style != DrawStyle::filled)
    {
        // The outline lies inside the rectangle.
        const double inset = lineWidth / 2.0;
        cairo_new_path (cr);
        cairo_rectangle (cr, r.left + inset, r.top + inset, r.width() - lineWidth, r.height() - lineWidth);
        strokePath (lineStyle);
    }
}

void DrawContext::drawEllipse (const Rect& r, DrawStyle style)
{
    if (r.isEmpty()) return;
    auto path = [&] (double inset) {
        cairo_new_path (cr);
        cairo_save (cr);
        cairo_translate (cr, r.left + r.width() / 2.0, r.top + r.height() / 2.0);
        // Scales a unit circle into the ellipse, with each radius at least 0.5 so the scale is
        // never zero. The path keeps its device coordinates after the restore, so the stroke width
        // is not scaled.
        cairo_scale (cr, std::max (0.5, r.width() / 2.0 - inset), std::max (0.5, r.height() / 2.0 - inset));
        cairo_arc (cr, 0, 0, 1, 0, 2 * std::numbers::pi);
        cairo_restore (cr);
    };
    if (style != DrawStyle::stroked)
    {
        path (0);
        setSource (cr, fillColor);
        cairo_fill (cr);
    }
    if (style != DrawStyle::filled)
    {
        path (lineWidth / 2.0);
        // Ellipse outlines are always solid, whatever lineStyle is.
        strokePath (LineStyle::solid);
    }
}

void DrawContext::drawBitmap (const Bitmap& bitmap, const Rect& dest, Point sourceOffset, float alpha)
{
    if (dest.isEmpty() || alpha <= 0.0f) return;
    cairo_save (cr);
    cairo_new_path (cr);
    cairo_rectangle (cr, dest.left, dest.top, dest.width(), dest.height());
    cairo_clip (cr);
    // The bitmap is placed so sourceOffset lands on dest's top-left. Example: dest top 10 with
    // offset (0, 40) puts the bitmap at y -30, so its row 40 appears at y 10.
    cairo_set_source_surface (cr, bitmap.surface(), dest.left - sourceOffset.x, dest.top - sourceOffset.y);
    // Nearest-neighbour filtering copies pixels exactly, with no blending between them.
    cairo_pattern_set_filter (cairo_get_source (cr), CAIRO_FILTER_NEAREST);
    if (alpha >= 1.0f)
        cairo_paint (cr);
    else
        cairo_paint_with_alpha (cr, alpha);
    cairo_restore (cr);
}

void DrawContext::applyFont()
{
    if (! currentFont)
        currentFont = defaultFont();
    cairo_set_font_face (cr, currentFont->face());
    cairo_set_font_size (cr, currentFont->size());
}

int DrawContext::getStringWidth (std::string_view utf8)
{
    applyFont();
    // A string_view need not be null-terminated, and cairo needs a C string.
    const std::string text (utf8);
    cairo_text_extents_t ext;
    cairo_text_extents (cr, text.c_str(), &ext);
    return int (std::lround (ext.x_advance));
}

void DrawContext::drawString (std::string_view utf8, const Rect& r, Align align)
{
    if (r.isEmpty() || utf8.empty()) return;
    applyFont();
    const std::string text (utf8);
    cairo_font_extents_t fe;
    cairo_font_extents (cr, &fe);
    cairo_text_extents_t te;
    cairo_text_extents (cr, text.c_str(), &te);
    double x = r.left;
    if (align == Align::center)
        x = r.left + (r.width() - te.x_advance) / 2.0;
    else if (align == Align::right)
        x = r.right - te.x_advance;
    // Centres the font's ascent plus descent in r, then steps down by the ascent to reach the
    // baseline.
    const double baseline = r.top + (r.height() - (fe.ascent + fe.descent)) / 2.0 + fe.ascent;
    cairo_save (cr);
    cairo_new_path (cr);
    cairo_rectangle (cr, r.left, r.top, r.width(), r.height());
    cairo_clip (cr);
    setSource (cr, fontColor);
    // Rounds to whole pixels so the text is not blurred across pixels.
    cairo_move_to (cr, std::round (x), std::round (baseline));
    cairo_show_text (cr, text.c_str());
    cairo_restore (cr);
}

void DrawContext::clear (Color c)
{
    cairo_save (cr);
    // SOURCE replaces pixels instead of blending with them, but it still respects the current
    // clip.
    cairo_set_operator (cr, CAIRO_OPERATOR_SOURCE);
    setSource (cr, c);
    cairo_paint (cr);
    cairo_restore (cr);
}
} // namespace gui
