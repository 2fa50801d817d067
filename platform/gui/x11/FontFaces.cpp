/*
 * Resolves a font family and bold or italic style to a cairo font face through fontconfig. A
 * pattern with family, weight and slant goes through the configuration's substitutions and the
 * default ones, and the best match becomes a FreeType face. The matched family name is written to
 * resolved.
 */
#include "gui/FontFaces.h"

#include "gui/Font.h"

#include <cairo-ft.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>

namespace gui::fonts
{
cairo_font_face_t* systemFace (const std::string& family, int style, std::string& resolved)
{
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString (pattern, FC_FAMILY, reinterpret_cast<const FcChar8*> (family.c_str()));
    FcPatternAddInteger (pattern, FC_WEIGHT, (style & Font::bold) ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger (pattern, FC_SLANT, (style & Font::italic) ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcConfigSubstitute (nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute (pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch (nullptr, pattern, &result);
    FcPatternDestroy (pattern);
    // No match gives null and leaves resolved as it was, as does a match that carries no family
    // name.
    if (match == nullptr) return nullptr;
    FcChar8* name = nullptr;
    if (FcPatternGetString (match, FC_FAMILY, 0, &name) == FcResultMatch && name != nullptr)
        resolved = reinterpret_cast<const char*> (name);
    cairo_font_face_t* face = cairo_ft_font_face_create_for_pattern (match);
    FcPatternDestroy (match); // the face keeps its own reference
    return face;
}
} // namespace gui::fonts
