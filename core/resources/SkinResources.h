#pragma once
// The skin bitmaps compiled into the plug-in: PNG data looked up by resource
// id (id at 100 % + 1000 × scale index) and decoded with libpng on demand.

#include "gui/Bitmap.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace skin
{
/// The embedded PNG data of a resource id; empty when there is none.
std::span<const std::uint8_t> pngData (int resourceId) noexcept;

/// Decodes the bitmap of a 100 % id at a scale index; null when it is
/// missing or cannot be decoded.
std::shared_ptr<gui::Bitmap> loadBitmap (int id100, int scaleIndex);

/// Number of embedded PNG resources.
std::size_t embeddedCount() noexcept;

namespace detail
{
    struct EmbeddedPng
    {
        int id;
        const unsigned char* begin;
        const unsigned char* end;
    };
    extern const EmbeddedPng embeddedPngs[];
    extern const std::size_t embeddedPngCount;
} // namespace detail
} // namespace skin
