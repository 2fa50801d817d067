#pragma once
// gui::DrawContext: what views draw with. Lines (width, solid or dashed),
// rectangles, fills with alpha, bitmaps drawn from a source offset, and text
// with a font, colour and alignment, all clipped. Coordinates are whole pixels:
// a line of width w along x = c covers the pixel columns c - w/2 ... c - w/2 + w - 1.

#include "gui/Bitmap.h"
#include "gui/Font.h"
#include "gui/Geometry.h"

#include <memory>
#include <string_view>

typedef struct _cairo cairo_t;

namespace gui
{
enum class LineStyle
{
    solid,
    dashed ///< dashes and gaps of three line widths each
};

enum class DrawStyle
{
    stroked,
    filled,
    filledAndStroked
};

enum class Align
{
    left,
    center,
    right
};

class DrawContext
{
public:
    /// Draws into a bitmap (the offscreen image, a window's back buffer).
    explicit DrawContext (Bitmap& target);
    ~DrawContext();
    DrawContext (const DrawContext&) = delete;
    DrawContext& operator= (const DrawContext&) = delete;

    // --- state ---
    void setLineWidth (int width) noexcept { lineWidth = width < 1 ? 1 : width; }
    int getLineWidth() const noexcept { return lineWidth; }
    void setLineStyle (LineStyle style) noexcept { lineStyle = style; }
    LineStyle getLineStyle() const noexcept { return lineStyle; }
    void setFrameColor (Color c) noexcept { frameColor = c; }
    Color getFrameColor() const noexcept { return frameColor; }
    void setFillColor (Color c) noexcept { fillColor = c; }
    Color getFillColor() const noexcept { return fillColor; }
    void setFontColor (Color c) noexcept { fontColor = c; }
    Color getFontColor() const noexcept { return fontColor; }
    void setFont (std::shared_ptr<const Font> font) { currentFont = std::move (font); }
    const std::shared_ptr<const Font>& getFont() const noexcept { return currentFont; }

    // --- clipping ---
    /// Everything is clipped to the intersection of this and the area the
    /// caller of draw allows (see setAreaLimit).
    void setClipRect (const Rect& r);
    Rect getClipRect() const noexcept { return clip; }
    void resetClipRect();
    /// The outer limit of all drawing (the area being redrawn); also resets the clip.
    void setAreaLimit (const Rect& r);

    // --- drawing ---
    void moveTo (Point p) noexcept { penPos = p; }
    void lineTo (Point p);
    void drawLine (Point from, Point to);
    void drawRect (const Rect& r, DrawStyle style = DrawStyle::stroked);
    void fillRect (const Rect& r) { drawRect (r, DrawStyle::filled); }
    void drawEllipse (const Rect& r, DrawStyle style = DrawStyle::stroked);
    /// Draws the part of `bitmap` that starts at `sourceOffset` into `dest`
    /// (same size, no scaling), with an overall opacity.
    void drawBitmap (const Bitmap& bitmap, const Rect& dest, Point sourceOffset = {}, float alpha = 1.0f);
    /// Text in one line, vertically centred in `r`, aligned horizontally,
    /// clipped to `r`. Uses the font (Arial 11 px when none is set) and font colour.
    void drawString (std::string_view utf8, const Rect& r, Align align = Align::center);
    /// Width in pixels of a text in the current font.
    int getStringWidth (std::string_view utf8);
    /// Fills the whole target (inside the area limit) with a colour, replacing what was there.
    void clear (Color c);

    cairo_t* cairo() const noexcept { return cr; }

private:
    void applyClip();
    void applyFont();
    void strokeLine (double x1, double y1, double x2, double y2);
    /// Strokes the current path in the frame colour at the line width.
    void strokePath (LineStyle style);

    Bitmap& target;
    cairo_t* cr;
    Rect area;
    Rect clip;
    Point penPos;
    int lineWidth = 1;
    LineStyle lineStyle = LineStyle::solid;
    Color frameColor { 0, 0, 0, 255 };
    Color fillColor { 255, 255, 255, 255 };
    Color fontColor { 0, 0, 0, 255 };
    std::shared_ptr<const Font> currentFont;
};

/// The font used when a DrawContext has none: Arial (or its substitute), 11 px.
std::shared_ptr<const Font> defaultFont();
} // namespace gui
