/*
 * Looks up embedded PNG bytes by resource id and decodes them into bitmaps; loadBitmap first turns
 * a 100 % id and a scale index into that resource id.
 */
#include "core/resources/SkinResources.h"

#include "core/resources/SkinLayout.h"

namespace skin
{
std::span<const std::uint8_t> pngData (int resourceId) noexcept
{
    // Linear scan of the table; the first entry with a matching id wins.
    for (std::size_t i = 0; i < detail::embeddedPngCount; ++i)
        if (detail::embeddedPngs[i].id == resourceId)
            return { detail::embeddedPngs[i].begin, std::size_t (detail::embeddedPngs[i].end - detail::embeddedPngs[i].begin) };
    return {};
}

std::shared_ptr<gui::Bitmap> loadBitmap (int id100, int scaleIndex)
{
    const auto data = pngData (bitmapId (id100, scaleIndex));
    if (data.empty()) return nullptr;
    return gui::Bitmap::fromPng (data.data(), data.size());
}

std::size_t embeddedCount() noexcept
{
    return detail::embeddedPngCount;
}
} // namespace skin
