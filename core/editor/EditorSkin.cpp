/*
 * Decodes the skin's bitmaps once at a clamped scale and keeps them as id–bitmap pairs. bitmap()
 * searches those pairs, while load() decodes again on every call, for the bitmaps skipped at
 * opening.
 */
#include "core/editor/EditorSkin.h"

#include "core/resources/SkinResources.h"

#include <algorithm>

namespace kelvor
{
// An out-of-range scale index is clamped, e.g. 5 becomes scaleCount−1, so the font-size arrays
// below are indexed in range.
EditorSkin::EditorSkin (int scaleIndex) : scale (std::clamp (scaleIndex, 0, skin::scaleCount - 1))
{
    for (const skin::BitmapSpec& b : skin::bitmaps)
        if (loadedAtOpening (b.id))
            bitmaps.emplace_back (b.id, skin::loadBitmap (b.id, scale));
    standard = gui::Font::create (std::string (skin::fontFamily), skin::standardFontSize[std::size_t (scale)]);
    readout = gui::Font::create (std::string (skin::fontFamily), skin::readoutFontSize[std::size_t (scale)]);
}

bool EditorSkin::loadedAtOpening (int id100) noexcept
{
    return id100 != skin::id::managerBackground && id100 != skin::id::findBackground && id100 != skin::id::greenRamp;
}

std::shared_ptr<gui::Bitmap> EditorSkin::bitmap (int id100) const
{
    for (const auto& [id, bitmap] : bitmaps)
        if (id == id100)
            return bitmap;
    return nullptr;
}

std::shared_ptr<gui::Bitmap> EditorSkin::load (int id100) const
{
    return skin::loadBitmap (id100, scale);
}
} // namespace kelvor
