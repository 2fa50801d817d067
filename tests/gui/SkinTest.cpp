// The embedded skin: every bitmap of the table decodes at each scale to its
// stored size, film strips animate, two-state bitmaps differ where they must,
// and the layout numbers give the rectangles the screens are drawn for.

#include "GuiTestUtil.h"

#include "core/resources/SkinLayout.h"
#include "core/resources/SkinResources.h"
#include "gui/AnimKnob.h"
#include "gui/OffscreenWindow.h"

#include <gtest/gtest.h>

using namespace gui;

namespace
{
// A pixel counts as lit when it is more than half opaque (alpha above 128), has red above 120 and
// green above 150, and has blue below 90. The ring tests count such pixels to measure how much of
// a ring is filled.
bool isAccent (Color c)
{
    return c.a > 128 && c.r > 120 && c.g > 150 && c.b < 90;
}

// Counts the pixels in the half-open rectangle r (left and top included, right and bottom
// excluded) that satisfy pred. It is used with isAccent, and with a lambda that tests for non-zero
// alpha.
int countPixels (const Bitmap& b, Rect r, bool (*pred) (Color))
{
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            if (pred (b.pixel (x, y))) ++n;
    return n;
}

// Only ra sets the size of the compared area, so rb must be at least as large. Pixels at the same
// offset in each region are compared with a tolerance of 6 through guitest::near, which lets two
// frames of one strip be compared directly.
int differingPixels (const Bitmap& a, Rect ra, const Bitmap& b, Rect rb)
{
    int n = 0;
    for (int y = 0; y < ra.height(); ++y)
        for (int x = 0; x < ra.width(); ++x)
            if (! guitest::near (a.pixel (ra.left + x, ra.top + y), b.pixel (rb.left + x, rb.top + y), 6)) ++n;
    return n;
}

// Luminance uses the weights 0.3, 0.59 and 0.11, scaled by alpha, so transparent pixels count as
// dark. The sum is averaged over the whole area of r.
double meanLuminance (const Bitmap& b, Rect r)
{
    double sum = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
        {
            const Color c = b.pixel (x, y);
            sum += (0.3 * c.r + 0.59 * c.g + 0.11 * c.b) * c.a / 255.0;
        }
    return sum / (r.width() * r.height());
}

// Film strips stack their frames vertically, and each frame is height / frames pixels high. For
// example, a strip 47 wide and 6439 high with 137 frames has 47-pixel frames, so frame 68 starts
// at y = 68 × 47 = 3196.
Rect frameRect (const Bitmap& strip, int frames, int k)
{
    const int h = strip.height() / frames;
    return Rect::fromSize (0, k * h, strip.width(), h);
}
} // namespace

TEST (Skin, EveryBitmapDecodesToItsStoredSizeAtEveryScale)
{
    // The embedded set holds exactly one bitmap per table entry per scale, with nothing extra.
    EXPECT_EQ (skin::embeddedCount(), skin::bitmaps.size() * skin::scaleCount);
    for (int scale = 0; scale < skin::scaleCount; ++scale)
        for (const auto& entry : skin::bitmaps)
        {
            const auto bitmap = skin::loadBitmap (entry.id, scale);
            ASSERT_TRUE (bitmap) << "bitmap " << skin::bitmapId (entry.id, scale);
            EXPECT_EQ (bitmap->width(), entry.widthAt (scale)) << entry.id << " at scale " << scale;
            EXPECT_EQ (bitmap->height(), entry.heightAt (scale)) << entry.id << " at scale " << scale;
            // A strip whose height is not a multiple of its frame count would make frameRect drop
            // or shift rows.
            EXPECT_EQ (bitmap->height() % entry.frames, 0) << "whole frames";
        }
    struct Size { int id; int w; int h; };
    // These ids are decoded straight from their PNG data, without loadBitmap or the table, which
    // pins the actual pixel sizes independently of widthAt and heightAt.
    for (const Size s : { Size { 10000, 1100, 489 }, Size { 11000, 1650, 734 }, Size { 12003, 2200, 978 },
                          Size { 10080, 47, 6439 }, Size { 12085, 94, 12878 }, Size { 10073, 96, 6720 },
                          Size { 11073, 144, 10080 }, Size { 10040, 20, 40 }, Size { 11072, 11, 81 } })
    {
        const auto data = skin::pngData (s.id);
        ASSERT_FALSE (data.empty()) << s.id;
        const auto b = Bitmap::fromPng (data.data(), data.size());
        ASSERT_TRUE (b);
        EXPECT_EQ (b->width(), s.w) << s.id;
        EXPECT_EQ (b->height(), s.h) << s.id;
    }
    // An id with no PNG data gives an empty buffer, and loadBitmap returns an empty result for it.
    EXPECT_TRUE (skin::pngData (10004).empty());
    EXPECT_FALSE (skin::loadBitmap (10004, 0));
}

TEST (Skin, KnobShowsFrames0_68_136AtValues0_Half_1)
{
    const auto ring = skin::loadBitmap (skin::id::ringThickFromStart, 0);
    ASSERT_TRUE (ring);
    Frame frame ({ 0, 0, 47, 47 });
    auto& window = OffscreenWindow::attach (frame);
    AnimKnob knob ({ 0, 0, 47, 47 }, nullptr, 1, ring, skin::knobFrames);
    frame.addView (&knob);
    // 0.5 × 136 = 68, so the knob is expected to pick its frame by scaling the value over the last
    // frame index.
    for (const auto& [value, expected] : { std::pair { 0.0f, 0 }, std::pair { 0.5f, 68 }, std::pair { 1.0f, 136 } })
    {
        knob.setValue (value);
        window.render();
        EXPECT_EQ (knob.frameForValue(), expected);
        // The frame's transparent corners show the frame's black; compare where the ring is opaque.
        int mismatches = 0;
        // This is the area of the strip that the knob should have drawn for the expected frame,
        // and it is compared against the window at offset (0, 0).
        const Rect src = frameRect (*ring, skin::knobFrames, expected);
        for (int y = 0; y < 47; ++y)
            for (int x = 0; x < 47; ++x)
            {
                const Color want = ring->pixel (src.left + x, src.top + y);
                // Only fully opaque source pixels are checked, with a tolerance of 3, because
                // partly transparent ones blend with the frame's black background.
                if (want.a == 255 && ! guitest::near (window.pixel (x, y), want, 3)) ++mismatches;
            }
        EXPECT_EQ (mismatches, 0) << "value " << value;
    }
}

TEST (Skin, KnobRingsFillAndPointersTurn)
{
    for (int scale = 0; scale < skin::scaleCount; ++scale)
    {
        const auto fromStart = skin::loadBitmap (skin::id::ringThinFromStart, scale);
        const auto fromCentre = skin::loadBitmap (skin::id::ringThickFromCentre, scale);
        const auto body = skin::loadBitmap (skin::id::knobBody, scale);
        const auto green = skin::loadBitmap (skin::id::knobBodyGreen, scale);
        ASSERT_TRUE (fromStart && fromCentre && body && green);
        // Starting at -1 lets the first frame pass even if none of its pixels are lit, while each
        // later frame must still light strictly more than the one before.
        int previous = -1;
        // The frames sampled are at quarter steps of the range 0 to 136.
        for (int k : { 0, 34, 68, 102, 136 })
        {
            const int lit = countPixels (*fromStart, frameRect (*fromStart, skin::knobFrames, k), isAccent);
            EXPECT_GT (lit, previous) << "the ring fills as the value grows, frame " << k;
            previous = lit;
        }
        // The centre ring is lit least at the middle frame 68 and more at frames 34 and 102.
        const auto centreLit = [&] (int k) {
            return countPixels (*fromCentre, frameRect (*fromCentre, skin::knobFrames, k), isAccent);
        };
        EXPECT_LT (centreLit (68), centreLit (34));
        EXPECT_LT (centreLit (68), centreLit (102));
        // The two ends may differ by a fifth of frame 136's count plus 4 pixels. For example, with
        // 100 lit pixels at frame 136, frame 0 may have between 76 and 124.
        EXPECT_NEAR (centreLit (0), centreLit (136), centreLit (136) / 5 + 4) << "symmetric about the top";
        // Frames 0 and 68 of each knob body must differ in more than 20 × (scale + 1) pixels, that
        // is more than 20, 40 or 60 pixels depending on the scale.
        for (const auto* strip : { body.get(), green.get() })
            EXPECT_GT (differingPixels (*strip, frameRect (*strip, skin::knobFrames, 0), *strip,
                                        frameRect (*strip, skin::knobFrames, 68)),
                       20 * (scale + 1))
                << "the pointer moves";
    }
}

TEST (Skin, BallTurnsThroughItsShownFramesAndCloses)
{
    const auto ball = skin::loadBitmap (skin::id::ball, 0);
    ASSERT_TRUE (ball);
    // Each step between neighbouring frames, up to and including the frame at index
    // ballAnimatedFrames, must change more than 30 pixels.
    for (int k = 0; k < skin::ballAnimatedFrames; ++k)
        EXPECT_GT (differingPixels (*ball, frameRect (*ball, skin::ballFrames, k), *ball,
                                    frameRect (*ball, skin::ballFrames, k + 1)),
                   30)
            << "frame " << k << " to " << k + 1;
    // The frame at index ballAnimatedFrames must nearly match frame 0, with fewer than 10
    // differing pixels, so the animation wraps without a jump. The strip therefore needs more than
    // ballAnimatedFrames frames.
    EXPECT_LT (differingPixels (*ball, frameRect (*ball, skin::ballFrames, 0), *ball,
                                frameRect (*ball, skin::ballFrames, skin::ballAnimatedFrames)),
               10)
        << "the unshown last frame completes the turn";
}

TEST (Skin, TwoStateImagesLightUpAndTransparentOnesAreEmpty)
{
    for (int id : { skin::id::led, skin::id::switchRing, skin::id::bypass, skin::id::orig, skin::id::help,
                    skin::id::editInitial, skin::id::starSwitch, skin::id::arrowRight })
    {
        // These checks run at scale 1.
        const auto b = skin::loadBitmap (id, 1);
        ASSERT_TRUE (b);
        const int half = b->height() / 2;
        // The images are stacked, so the upper half is one state and the lower half the other. The
        // lower half's mean luminance must exceed the upper half's by more than 2.
        EXPECT_GT (meanLuminance (*b, { 0, half, b->width(), b->height() }), meanLuminance (*b, { 0, 0, b->width(), half }) + 2)
            << id << ": the lower image is the lit one";
    }
    // For these three ids the two halves must match within a tolerance of 6.
    for (int id : { skin::id::editModified, skin::id::editUnmodified, skin::id::resetLeftActive })
    {
        const auto b = skin::loadBitmap (id, 0);
        const int half = b->height() / 2;
        EXPECT_EQ (differingPixels (*b, { 0, 0, b->width(), half }, *b, { 0, half, b->width(), b->height() }), 0)
            << id << ": both images alike";
    }
    // The two edit images differ from each other as a whole, and the modified one is the brighter.
    const auto lit = skin::loadBitmap (skin::id::editModified, 0), dim = skin::loadBitmap (skin::id::editUnmodified, 0);
    EXPECT_GT (meanLuminance (*lit, lit->bounds()), meanLuminance (*dim, dim->bounds()));
    // Both of these ids must be fully transparent at every scale, with no pixel of non-zero alpha.
    for (int id : { skin::id::manager, skin::id::searchField })
        for (int scale = 0; scale < skin::scaleCount; ++scale)
        {
            const auto b = skin::loadBitmap (id, scale);
            EXPECT_EQ (countPixels (*b, b->bounds(), [] (Color c) { return c.a != 0; }), 0) << id;
        }
}

TEST (SkinLayout, ScalingRuleAndRectangles)
{
    // Scale 1 multiplies by 1.5 and drops the fraction, so 489 gives 733.5, which comes out as
    // 733. Scale 2 doubles: 489 gives 978.
    EXPECT_EQ (skin::scaled (1100, 1), 1650);
    EXPECT_EQ (skin::scaled (489, 1), 733);
    EXPECT_EQ (skin::scaled (489, 2), 978);
    // With the { 1, 0 } argument, 37 × 1.5 = 55.5 comes out as 56 rather than the truncated 55. At
    // scale 0 the value stays 37.
    EXPECT_EQ (skin::scaled (37, 1, { 1, 0 }), 56);
    EXPECT_EQ (skin::scaled (37, 0, { 1, 0 }), 37);
    // Id 10080 at scale 2 gives 12080.
    EXPECT_EQ (skin::bitmapId (10080, 2), 12080);

    const auto& volume = skin::frontScreen[8];
    ASSERT_EQ (volume.name, "Volume");
    // At scale 0 the box exceeds the 47-pixel frame by 16 in width (63) and by 24 in height (71).
    // The checks at 200 % below expect twice these margins.
    const auto v = skin::knobBox (volume, 0, 47, 47);
    EXPECT_EQ (v.x, 657);
    EXPECT_EQ (v.y, 35);
    EXPECT_EQ (v.w, 63);
    EXPECT_EQ (v.h, 71);
    // At 200 %: 94-pixel frames, label width 32, 48 pixels below the image.
    const auto v2 = skin::knobBox (volume, 2, 94, 94);
    EXPECT_EQ (v2.x, 1330 + 9 - 16);
    EXPECT_EQ (v2.y, 70 + 10);
    EXPECT_EQ (v2.w, 94 + 32);
    EXPECT_EQ (v2.h, 94 + 48);

    // The remaining checks cover three more box kinds: a menu box at scale 1, a bitmap box at
    // scale 1 and a plain box from the manager screen at scale 2.
    const auto trigger = skin::menuBox (skin::frontScreen[30], 1);
    EXPECT_EQ (trigger.x, 1437);
    EXPECT_EQ (trigger.y, 428);
    EXPECT_EQ (trigger.h, 24);
    const auto bypass = skin::bitmapBox (skin::frontScreen[6], 1);
    EXPECT_EQ (bypass.x, 757);
    EXPECT_EQ (bypass.w, 105);
    EXPECT_EQ (bypass.h, 45);
    const auto list = skin::plainBox (skin::managerScreen[4], 2);
    EXPECT_EQ (list.x, 73);
    EXPECT_EQ (list.w, 1588);
    EXPECT_EQ (list.h, 568);

    for (const auto& c : skin::frontScreen)
    {
        // A bitmap value of 0 means the control has no image. Every non-zero value must be found
        // in the bitmap table.
        if (c.bitmap != 0)
        {
            EXPECT_NE (skin::findBitmap (c.bitmap), nullptr) << c.name;
        }
    }
}
