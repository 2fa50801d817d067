#pragma once
// gui::Bitmap: an image in memory (a cairo ARGB32 surface, premultiplied
// alpha). Skin bitmaps are decoded from PNG data with libpng; the offscreen
// back end and the skin generator draw into bitmaps and save them as PNG.

#include "gui/Geometry.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

typedef struct _cairo_surface cairo_surface_t;

namespace gui
{
class Bitmap
{
public:
    /// A transparent bitmap of the given size.
    Bitmap (int width, int height);
    ~Bitmap();
    Bitmap (const Bitmap&) = delete;
    Bitmap& operator= (const Bitmap&) = delete;

    /// Decodes PNG data. Null (and a reason in `error`) when it is not a PNG
    /// that libpng can read.
    static std::shared_ptr<Bitmap> fromPng (const void* data, std::size_t size, std::string* error = nullptr);
    static std::shared_ptr<Bitmap> fromPngFile (const std::string& path, std::string* error = nullptr);

    int width() const noexcept { return w; }
    int height() const noexcept { return h; }
    Rect bounds() const noexcept { return { 0, 0, w, h }; }

    /// The pixel at (x, y) with straight alpha; transparent black outside.
    Color pixel (int x, int y) const;

    /// Writes the bitmap as a PNG file; false when the file cannot be written.
    bool savePng (const std::string& path) const;

    cairo_surface_t* surface() const noexcept { return surf; }
    /// Raw ARGB32 rows (native-endian 32-bit words, premultiplied).
    std::uint8_t* data() const;
    int stride() const;
    /// Tells cairo that the pixels were changed directly.
    void markDirty();

private:
    int w;
    int h;
    cairo_surface_t* surf;
};
} // namespace gui
