/*
 * Decodes PNG bytes with libpng into a straight-alpha RGBA buffer, then converts each pixel into
 * the premultiplied, native-endian ARGB32 words of a cairo image surface. fromPngFile reads the
 * whole file and passes the bytes to fromPng. pixel reverses the premultiplication for one pixel.
 * Code that touches the surface memory directly flushes first, and after writing it calls
 * markDirty, as fromPng does; data() itself does neither.
 */
#include "gui/Bitmap.h"

#include <cairo.h>
#include <png.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace gui
{
namespace
{
// Read cursor over the caller's buffer; pos only grows and never passes size, because
// readFromMemory checks before it copies.
struct PngSource
{
    const std::uint8_t* data;
    std::size_t size;
    std::size_t pos;
};

void readFromMemory (png_structp png, png_bytep out, png_size_t count)
{
    auto* src = static_cast<PngSource*> (png_get_io_ptr (png));
    // Subtracting instead of adding pos + count cannot overflow, since pos <= size. Example: size
    // 100, pos 96, count 8 gives 4 < 8, so png_error longjmps to decodeRgba's setjmp and never
    // returns here.
    if (src->size - src->pos < count)
        png_error (png, "truncated PNG data");
    std::memcpy (out, src->data + src->pos, count);
    src->pos += count;
}

// Warnings are dropped; only errors, through longjmp, stop decoding.
void quietWarning (png_structp, png_const_charp) {}

// libpng reports errors with longjmp; this function keeps no C++ objects with
// destructors of its own between setjmp and the end, only the caller's buffer.
bool decodeRgba (const std::uint8_t* data, std::size_t size, std::vector<std::uint8_t>& rgba, int& width, int& height,
                 std::string& error)
{
    // The 8-byte signature is checked before any libpng state exists, so nothing needs freeing on
    // this path.
    if (size < 8 || png_sig_cmp (data, 0, 8) != 0)
    {
        error = "not PNG data";
        return false;
    }
    png_structp png = png_create_read_struct (PNG_LIBPNG_VER_STRING, nullptr, nullptr, quietWarning);
    if (png == nullptr)
    {
        error = "out of memory";
        return false;
    }
    png_infop info = png_create_info_struct (png);
    if (info == nullptr)
    {
        png_destroy_read_struct (&png, nullptr, nullptr);
        error = "out of memory";
        return false;
    }
    // Held by pointer and freed by hand, so both the error branch and the normal end release it
    // explicitly.
    std::vector<png_bytep>* rows = new std::vector<png_bytep>();
    // setjmp returns zero on the first pass; any later png_error jumps back here with non-zero.
    // Every such error is reported as "corrupt PNG data", including the size limit below, and rgba
    // may then hold partial rows.
    if (setjmp (png_jmpbuf (png)))
    {
        png_destroy_read_struct (&png, &info, nullptr);
        delete rows;
        error = "corrupt PNG data";
        return false;
    }
    PngSource src { data, size, 0 };
    png_set_read_fn (png, &src, readFromMemory);
    png_read_info (png, info);
    const png_uint_32 w = png_get_image_width (png, info);
    const png_uint_32 h = png_get_image_height (png, info);
    // Width must be 1..16384 and height 1..65536.
    if (w == 0 || h == 0 || w > 16384 || h > 65536)
        png_error (png, "unsupported PNG size");
    // The transforms below bring every colour type to 8-bit RGBA: 16-bit channels are stripped,
    // palette and grey become RGB, low bit depths are expanded, tRNS becomes alpha, and an opaque
    // 0xff filler is added after RGB when there is no alpha.
    const int colourType = png_get_color_type (png, info);
    if (png_get_bit_depth (png, info) == 16)
        png_set_strip_16 (png);
    if (colourType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb (png);
    if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb (png);
    // Still the file's bit depth, because png_read_update_info has not run yet.
    if (png_get_bit_depth (png, info) < 8)
        png_set_expand (png);
    if (png_get_valid (png, info, PNG_INFO_tRNS))
        png_set_tRNS_to_alpha (png);
    png_set_filler (png, 0xff, PNG_FILLER_AFTER);
    // Lets png_read_image run all interlace passes into the same rows.
    png_set_interlace_handling (png);
    // Applies the transforms; it must come before the rows are read.
    png_read_update_info (png, info);
    rgba.resize (std::size_t (w) * h * 4);
    rows->resize (h);
    for (png_uint_32 y = 0; y < h; ++y)
        (*rows)[y] = rgba.data() + std::size_t (y) * w * 4;
    png_read_image (png, rows->data());
    png_read_end (png, nullptr);
    png_destroy_read_struct (&png, &info, nullptr);
    delete rows;
    // The out parameters are set only on success.
    width = int (w);
    height = int (h);
    return true;
}
} // namespace

// Sizes are clamped to at least 1x1. cairo starts an image surface zeroed, which is transparent.
// Creation failure is not checked here; fromPng checks the status.
Bitmap::Bitmap (int width, int height)
    : w (std::max (width, 1)), h (std::max (height, 1)), surf (cairo_image_surface_create (CAIRO_FORMAT_ARGB32, w, h))
{
}

Bitmap::~Bitmap()
{
    cairo_surface_destroy (surf);
}

std::shared_ptr<Bitmap> Bitmap::fromPng (const void* data, std::size_t size, std::string* error)
{
    std::vector<std::uint8_t> rgba;
    int width = 0, height = 0;
    std::string why;
    // A null pointer is rejected before decoding and reported as "no data".
    if (data == nullptr || ! decodeRgba (static_cast<const std::uint8_t*> (data), size, rgba, width, height, why))
    {
        if (error) *error = data == nullptr ? "no data" : why;
        return nullptr;
    }
    auto bitmap = std::make_shared<Bitmap> (width, height);
    // cairo signals failure with an error surface, not null, so the status is tested.
    if (cairo_surface_status (bitmap->surf) != CAIRO_STATUS_SUCCESS)
    {
        if (error) *error = "out of memory";
        return nullptr;
    }
    // Flushes before writing the pixel memory directly.
    cairo_surface_flush (bitmap->surf);
    std::uint8_t* base = bitmap->data();
    const int stride = bitmap->stride();
    // The stride can exceed width * 4, so each row is addressed from its own start.
    for (int y = 0; y < height; ++y)
    {
        auto* out = reinterpret_cast<std::uint32_t*> (base + std::size_t (y) * stride);
        const std::uint8_t* in = rgba.data() + std::size_t (y) * width * 4;
        for (int x = 0; x < width; ++x, in += 4)
        {
            const unsigned a = in[3];
            // Premultiplies with rounding. Example: r 200, a 128 gives (25600 + 127) / 255 = 100.
            // With a = 255 each channel stays unchanged.
            const unsigned r = (in[0] * a + 127) / 255, g = (in[1] * a + 127) / 255, b = (in[2] * a + 127) / 255;
            // ARGB32 is a native 32-bit word, so alpha sits in the top bits on any byte order.
            out[x] = (a << 24) | (r << 16) | (g << 8) | b;
        }
    }
    // Tells cairo that the pixels changed behind its back.
    bitmap->markDirty();
    return bitmap;
}

std::shared_ptr<Bitmap> Bitmap::fromPngFile (const std::string& path, std::string* error)
{
    std::ifstream in (path, std::ios::binary);
    if (! in)
    {
        if (error) *error = "cannot open " + path;
        return nullptr;
    }
    // Reads the whole file; a file shorter than a PNG signature fails inside fromPng.
    std::vector<char> bytes ((std::istreambuf_iterator<char> (in)), std::istreambuf_iterator<char>());
    return fromPng (bytes.data(), bytes.size(), error);
}

Color Bitmap::pixel (int x, int y) const
{
    // Outside the bitmap the result is transparent black.
    if (x < 0 || y < 0 || x >= w || y >= h)
        return { 0, 0, 0, 0 };
    cairo_surface_flush (surf);
    const auto word = reinterpret_cast<const std::uint32_t*> (data() + std::size_t (y) * stride())[x];
    const unsigned a = word >> 24;
    // Zero alpha carries no colour and would divide by zero below.
    if (a == 0)
        return { 0, 0, 0, 0 };
    // Reverses the premultiplication with rounding, capped at 255. Example: stored 100 at a 128
    // gives (25500 + 64) / 128 = 199, so a channel of 200 comes back as 199.
    auto un = [a] (unsigned c) { return std::uint8_t (std::min (255u, (c * 255 + a / 2) / a)); };
    return { un ((word >> 16) & 0xff), un ((word >> 8) & 0xff), un (word & 0xff), std::uint8_t (a) };
}

bool Bitmap::savePng (const std::string& path) const
{
    cairo_surface_flush (surf);
    // Flushes so pending drawing is written, then reports success only when cairo's status is
    // success.
    return cairo_surface_write_to_png (surf, path.c_str()) == CAIRO_STATUS_SUCCESS;
}

std::uint8_t* Bitmap::data() const
{
    // No flush here; callers flush first, as pixel and fromPng do.
    return cairo_image_surface_get_data (surf);
}

int Bitmap::stride() const
{
    return cairo_image_surface_get_stride (surf);
}

void Bitmap::markDirty()
{
    cairo_surface_mark_dirty (surf);
}
} // namespace gui
