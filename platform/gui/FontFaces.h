#pragma once
// The font file behind a family name, found the way the system finds fonts
// (fontconfig on Linux, GDI on Windows), as a cairo font face. Each system's
// lookup is in its back end's folder.

#include <string>

typedef struct _cairo_font_face cairo_font_face_t;

namespace gui::fonts
{
/// The system's face for `family` in `style` (Font::Style flags), or for the
/// family the system puts in its place when it lacks it; `resolved` receives
/// the family found. Null when the system finds no font at all.
cairo_font_face_t* systemFace (const std::string& family, int style, std::string& resolved);
} // namespace gui::fonts
