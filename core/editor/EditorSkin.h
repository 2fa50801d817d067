#pragma once
// The skin of one opening of the editor window at its scale: every bitmap of
// the skin table decoded once (the manager backgrounds are decoded when the
// manager screen is shown; the green ramp is used by no control), shared by
// all controls that show it, and the two fonts of the scale.

#include "core/resources/SkinLayout.h"
#include "gui/Bitmap.h"
#include "gui/Font.h"

#include <memory>
#include <utility>
#include <vector>

namespace kelvor
{
class EditorSkin
{
public:
    explicit EditorSkin (int scaleIndex);

    int scaleIndex() const noexcept { return scale; }
    float factor() const noexcept { return skin::scaleFactor (scale); }
    /// The scaling rule S(v) with a layout number's correction.
    int scaled (int v, skin::Correction c = {}) const noexcept { return skin::scaled (v, scale, c); }
    /// trunc(v·f), no correction.
    int truncScaled (float v) const noexcept { return skin::truncScaled (v, scale); }

    /// A bitmap decoded at the opening; null when it is missing from the module.
    std::shared_ptr<gui::Bitmap> bitmap (int id100) const;
    /// Decodes a bitmap now (the manager backgrounds).
    std::shared_ptr<gui::Bitmap> load (int id100) const;

    const std::shared_ptr<const gui::Font>& standardFont() const noexcept { return standard; }
    const std::shared_ptr<const gui::Font>& readoutFont() const noexcept { return readout; }

    /// Whether a bitmap is decoded when the window opens.
    static bool loadedAtOpening (int id100) noexcept;

private:
    int scale;
    std::vector<std::pair<int, std::shared_ptr<gui::Bitmap>>> bitmaps;
    std::shared_ptr<const gui::Font> standard;
    std::shared_ptr<const gui::Font> readout;
};

/// A skin colour as a toolkit colour.
constexpr gui::Color colourOf (skin::Rgba c) noexcept { return { c.r, c.g, c.b, c.a }; }
} // namespace kelvor
