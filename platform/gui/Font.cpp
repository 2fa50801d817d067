/*
 * Resolves a Font's cairo face once at construction through the system lookup, falls back to
 * cairo's toy face, and destroys the face together with the Font.
 */
#include "gui/Font.h"

#include "gui/FontFaces.h"

#include <cairo.h>

namespace gui
{
Font::Font (std::string family, double size, int style) : requested (std::move (family)), px (size), styleFlags (style)
{
    fontFace = fonts::systemFace (requested, style, resolved);
    // A null face, or a face in an error state, is released and replaced. `resolved` then reports
    // the requested family, since the lookup found none.
    if (fontFace == nullptr || cairo_font_face_status (fontFace) != CAIRO_STATUS_SUCCESS)
    {
        if (fontFace) cairo_font_face_destroy (fontFace);
        // cairo's built-in "toy" face never fails (it asks the system again in its own way).
        fontFace = cairo_toy_font_face_create (requested.c_str(),
                                               (style & italic) ? CAIRO_FONT_SLANT_ITALIC : CAIRO_FONT_SLANT_NORMAL,
                                               (style & bold) ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
        resolved = requested;
    }
}

Font::~Font()
{
    cairo_font_face_destroy (fontFace);
}

std::shared_ptr<const Font> Font::create (const std::string& family, double size, int style)
{
    // Plain new is used because the constructor is private, which std::make_shared cannot reach.
    return std::shared_ptr<const Font> (new Font (family, size, style));
}
} // namespace gui
