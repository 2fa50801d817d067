#include "gui/Font.h"

#include <cairo-ft.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>

namespace gui
{
Font::Font (std::string family, double size, int style) : requested (std::move (family)), px (size), styleFlags (style)
{
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString (pattern, FC_FAMILY, reinterpret_cast<const FcChar8*> (requested.c_str()));
    FcPatternAddInteger (pattern, FC_WEIGHT, (style & bold) ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger (pattern, FC_SLANT, (style & italic) ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcConfigSubstitute (nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute (pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch (nullptr, pattern, &result);
    FcPatternDestroy (pattern);
    if (match != nullptr)
    {
        FcChar8* name = nullptr;
        if (FcPatternGetString (match, FC_FAMILY, 0, &name) == FcResultMatch && name != nullptr)
            resolved = reinterpret_cast<const char*> (name);
        fontFace = cairo_ft_font_face_create_for_pattern (match);
        FcPatternDestroy (match); // the face keeps its own reference
    }
    if (fontFace == nullptr || cairo_font_face_status (fontFace) != CAIRO_STATUS_SUCCESS)
    {
        if (fontFace) cairo_font_face_destroy (fontFace);
        // cairo's built-in "toy" face never fails; it still goes through fontconfig.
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
    return std::shared_ptr<const Font> (new Font (family, size, style));
}
} // namespace gui
