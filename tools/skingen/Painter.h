#pragma once
// Drawing helpers of the skin generator: a cairo context in 100 % layout
// units (scaled to the bitmap's scale), colours, rounded boxes, text in the
// skin's font and the small shapes the skin is made of.

#include "gui/Bitmap.h"
#include "gui/Font.h"

#include <cairo.h>

#include <memory>
#include <string>

namespace skingen
{
struct Rgb
{
    double r, g, b, a = 1.0;
};

Rgb rgb (int r, int g, int b, double a = 1.0);

/// The skin's palette.
namespace palette
{
    extern const Rgb panel, panelTop, section, sectionEdge, well, wellEdge, text, dimText, faintText, accent, accentDark,
        light, lightText;
}

class Painter
{
public:
    /// Draws into `bitmap`, whose 100 % size is (w100, h100) scaled by `factor`.
    Painter (gui::Bitmap& bitmap, double factor);
    ~Painter();
    Painter (const Painter&) = delete;
    Painter& operator= (const Painter&) = delete;

    cairo_t* cr() const noexcept { return c; }
    /// Restarts the transformation for a frame whose top lies `offsetPixels`
    /// down the bitmap, drawing in 100 % units scaled by (fx, fy).
    void frame (double offsetPixels, double fx, double fy);
    double factor() const noexcept { return f; }

    void source (const Rgb& c);
    void roundedBox (double x, double y, double w, double h, double radius);
    void fillBox (double x, double y, double w, double h, double radius, const Rgb& fill);
    void strokeBox (double x, double y, double w, double h, double radius, const Rgb& stroke, double width);
    /// A recessed well: dark fill, darker top edge, faint light bottom edge.
    void well (double x, double y, double w, double h, double radius);
    /// A raised section panel with a title in the top left (empty title: none).
    void section (double x, double y, double w, double h, const std::string& title);

    enum class Align { left, centre, right };
    /// Text with its baseline centred vertically on `midY`.
    void text (const std::string& s, double x, double midY, double size, const Rgb& colour, Align align = Align::left,
               bool bold = false, double tracking = 0.0);
    double textWidth (const std::string& s, double size, bool bold = false, double tracking = 0.0);

    void circle (double cx, double cy, double r);
    /// A soft glow of `colour` around (cx, cy).
    void glow (double cx, double cy, double r, const Rgb& colour, double strength);

private:
    void useFont (double size, bool bold);

    cairo_t* c;
    double f;
    std::shared_ptr<const gui::Font> regular;
    std::shared_ptr<const gui::Font> boldFont;
};
} // namespace skingen
