#pragma once
// gui::Font: a font family, pixel size and style, resolved once through the
// system (fontconfig on Linux, GDI on Windows) to a font file. A family the
// system lacks resolves to a substitute: on Linux fontconfig's (Arial becomes
// the metric-compatible Liberation Sans), on Windows the first of a short
// list of families with Arial's metrics or look that the system has.

#include <memory>
#include <string>

typedef struct _cairo_font_face cairo_font_face_t;

namespace gui
{
class Font
{
public:
    enum Style
    {
        normal = 0,
        bold = 1,
        italic = 2
    };

    /// Resolves the family now. size is the em size in pixels.
    static std::shared_ptr<const Font> create (const std::string& family, double size, int style = normal);

    ~Font();
    Font (const Font&) = delete;
    Font& operator= (const Font&) = delete;

    const std::string& family() const noexcept { return requested; }
    /// The family the system chose, e.g. "Liberation Sans" for "Arial".
    const std::string& resolvedFamily() const noexcept { return resolved; }
    double size() const noexcept { return px; }
    int style() const noexcept { return styleFlags; }
    cairo_font_face_t* face() const noexcept { return fontFace; }

private:
    Font (std::string family, double size, int style);

    std::string requested;
    std::string resolved;
    double px;
    int styleFlags;
    cairo_font_face_t* fontFace = nullptr;
};
} // namespace gui
