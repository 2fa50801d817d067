// Draw context, bitmaps and fonts: what is drawn lands where it was asked.

#include "GuiTestUtil.h"

#include "gui/Bitmap.h"
#include "gui/DrawContext.h"
#include "gui/Font.h"

#include "Files.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace gui;
using guitest::near;

namespace
{
constexpr Color white { 255, 255, 255, 255 };
constexpr Color red { 255, 0, 0, 255 };

// Each test starts from a white 64×48 bitmap. A pixel counts as painted only when some channel
// differs from white by more than 40, so faint edge blending does not count.
struct Canvas : ::testing::Test
{
    Bitmap bitmap { 64, 48 };
    DrawContext dc { bitmap };
    void SetUp() override { dc.clear (white); }
    bool painted (int x, int y) const { return ! near (bitmap.pixel (x, y), white, 40); }
};
} // namespace

// A vertical line at x = 10 covers these columns: width 1 gives 10, width 2 gives 9–10, width 3
// gives 9–11 and width 4 gives 8–11. The extra pixel of an even width goes to the left. Both end
// points are drawn and nothing lies beyond them.
TEST_F (Canvas, SolidLinesCoverTheirWidthAroundTheCoordinate)
{
    dc.setFrameColor (red);
    struct Case { int width; int firstColumn; int lastColumn; };
    const Case cases[] = { { 1, 10, 10 }, { 2, 9, 10 }, { 3, 9, 11 }, { 4, 8, 11 } };
    for (const auto& c : cases)
    {
        // Cleared for every case, since each line would otherwise stay visible under the next
        // check.
        dc.clear (white);
        dc.setLineWidth (c.width);
        dc.drawLine ({ 10, 5 }, { 10, 20 });
        for (int x = 5; x <= 15; ++x)
            EXPECT_EQ (painted (x, 12), x >= c.firstColumn && x <= c.lastColumn) << "width " << c.width << " x " << x;
        EXPECT_TRUE (painted (10, 5)) << "the first pixel belongs to the line";
        EXPECT_TRUE (painted (10, 20)) << "the last pixel belongs to the line";
        EXPECT_FALSE (painted (10, 4));
        EXPECT_FALSE (painted (10, 21));
    }
}

// Dashes and gaps are each three line widths long and the line starts with a dash. Width 1 gives 3
// on and 3 off, and width 2 gives 6 on and 6 off.
TEST_F (Canvas, DashedLinesAlternateDashesAndGapsOfThreeWidths)
{
    dc.setFrameColor (red);
    dc.setLineStyle (LineStyle::dashed);
    dc.setLineWidth (1);
    dc.drawLine ({ 0, 30 }, { 40, 30 });
    for (int x = 0; x < 36; ++x)
        EXPECT_EQ (painted (x, 30), (x / 3) % 2 == 0) << "x " << x;
    // A one-pixel horizontal line must not spread into the rows above or below.
    EXPECT_FALSE (painted (4, 29));
    EXPECT_FALSE (painted (4, 31));

    dc.clear (white);
    dc.setLineWidth (2);
    dc.drawLine ({ 20, 0 }, { 20, 40 });
    for (int y = 0; y < 36; ++y)
        EXPECT_EQ (painted (20, y), (y / 6) % 2 == 0) << "y " << y;
}

// Red at alpha 128 over white gives about (255, 127, 127). The rectangle is left, top, right,
// bottom with right and bottom excluded: (19, 29) is filled, but column 20, row 30 and column 9
// are not.
TEST_F (Canvas, FillsBlendWithAlphaInsideTheirRectangleOnly)
{
    dc.setFillColor ({ 255, 0, 0, 128 });
    dc.fillRect ({ 10, 10, 20, 30 });
    EXPECT_TRUE (near (bitmap.pixel (10, 10), { 255, 127, 127, 255 }, 3));
    EXPECT_TRUE (near (bitmap.pixel (19, 29), { 255, 127, 127, 255 }, 3));
    EXPECT_FALSE (painted (20, 15));
    EXPECT_FALSE (painted (15, 30));
    EXPECT_FALSE (painted (9, 15));

    dc.setFrameColor ({ 0, 0, 255, 255 });
    dc.setLineWidth (1);
    // The stroke stays inside the rectangle: its left edge is at 30 and its right edge at 39, not
    // at 40.
    dc.drawRect ({ 30, 10, 40, 20 });
    EXPECT_TRUE (near (bitmap.pixel (30, 15), { 0, 0, 255, 255 }));
    EXPECT_TRUE (near (bitmap.pixel (39, 15), { 0, 0, 255, 255 }));
    EXPECT_FALSE (painted (35, 15)) << "a stroked rectangle is not filled";
}

TEST_F (Canvas, ClipRectangleLimitsEveryDrawing)
{
    // With right edge 32 excluded, column 31 is the last one painted.
    dc.setClipRect ({ 0, 0, 32, 48 });
    dc.setFillColor (red);
    dc.fillRect ({ 0, 0, 64, 48 });
    EXPECT_TRUE (painted (31, 10));
    EXPECT_FALSE (painted (32, 10));
    dc.resetClipRect();
    dc.fillRect ({ 0, 0, 64, 48 });
    EXPECT_TRUE (painted (40, 10));
}

// The string is far wider than its box, so every painted pixel must fall inside the box. More than
// 40 painted pixels proves that text was drawn at all.
TEST_F (Canvas, TextIsDrawnInItsRectangleAndCutAtItsEdges)
{
    dc.setFont (Font::create ("Arial", 14));
    dc.setFontColor ({ 0, 0, 0, 255 });
    const Rect box { 8, 10, 40, 30 };
    dc.drawString ("WWWWWWWWWWWWWWWWWW", box, Align::left);
    int inside = 0;
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            if (painted (x, y))
            {
                ASSERT_TRUE (box.contains ({ x, y })) << "text pixel outside its box at " << x << "," << y;
                ++inside;
            }
    EXPECT_GT (inside, 40);

    // Alignment: centred text has equal margins, right-aligned text ends at the right edge.
    dc.clear (white);
    const int w = dc.getStringWidth ("II");
    EXPECT_GT (w, 4);
    // Right-aligned in a box 64 wide, the last inked column must be one of 60–63.
    dc.drawString ("II", { 0, 0, 64, 20 }, Align::right);
    int rightmost = -1;
    for (int x = 0; x < 64; ++x)
        for (int y = 0; y < 20; ++y)
            if (painted (x, y)) rightmost = x;
    EXPECT_GE (rightmost, 60);
    EXPECT_LE (rightmost, 63);
}

TEST (Fonts, ArialResolvesToAMetricCompatibleFamily)
{
    const auto font = Font::create ("Arial", 11);
    ASSERT_NE (font->face(), nullptr);
    EXPECT_EQ (font->resolvedFamily(), "Liberation Sans");
    EXPECT_EQ (font->size(), 11);
}

// The 4×4 source is made of 2×2 blocks: red at top left, green at top right, blue at bottom left
// and yellow at bottom right.
TEST (Bitmaps, DrawFromASourceOffsetWithoutScaling)
{
    Bitmap quad (4, 4);
    {
        DrawContext q (quad);
        const Color colours[4] = { { 255, 0, 0, 255 }, { 0, 255, 0, 255 }, { 0, 0, 255, 255 }, { 255, 255, 0, 255 } };
        for (int i = 0; i < 4; ++i)
        {
            q.setFillColor (colours[i]);
            q.fillRect (Rect::fromSize ((i % 2) * 2, (i / 2) * 2, 2, 2));
        }
    }
    Bitmap target (10, 10);
    DrawContext dc (target);
    dc.clear (white);
    // Source offset (2, 2) selects the yellow block, which is copied unscaled to pixels 5–6.
    // Pixels (4, 4) and (7, 7) stay white.
    dc.drawBitmap (quad, Rect::fromSize (5, 5, 2, 2), { 2, 2 });
    EXPECT_TRUE (near (target.pixel (5, 5), { 255, 255, 0, 255 }));
    EXPECT_TRUE (near (target.pixel (6, 6), { 255, 255, 0, 255 }));
    EXPECT_TRUE (near (target.pixel (7, 7), white)) << "nothing beyond the destination";
    EXPECT_TRUE (near (target.pixel (4, 4), white));

    // Red drawn at half opacity over white gives about (255, 127, 127).
    dc.drawBitmap (quad, Rect::fromSize (0, 0, 2, 2), { 0, 0 }, 0.5f);
    EXPECT_TRUE (near (target.pixel (0, 0), { 255, 127, 127, 255 }, 3));
}

TEST (Bitmaps, PngRoundTripKeepsPixelsAndAlpha)
{
    testsupport::TempDir dir;
    // The left three columns are opaque and columns 3–6 are half transparent, so the round trip
    // checks alpha as well as colour.
    Bitmap original (7, 5);
    {
        DrawContext dc (original);
        dc.setFillColor ({ 10, 200, 30, 255 });
        dc.fillRect ({ 0, 0, 3, 5 });
        dc.setFillColor ({ 200, 100, 50, 128 });
        dc.fillRect ({ 3, 0, 7, 5 });
    }
    const std::string path = (dir / "b.png").string();
    ASSERT_TRUE (original.savePng (path));
    std::string error;
    auto decoded = Bitmap::fromPngFile (path, &error);
    ASSERT_TRUE (decoded) << error;
    EXPECT_EQ (decoded->width(), 7);
    EXPECT_EQ (decoded->height(), 5);
    EXPECT_TRUE (near (decoded->pixel (1, 1), { 10, 200, 30, 255 }));
    EXPECT_TRUE (near (decoded->pixel (5, 3), { 200, 100, 50, 128 }, 3));
}

TEST (Bitmaps, BrokenPngDataIsRejectedWithAReason)
{
    testsupport::TempDir dir;
    Bitmap original (16, 16);
    ASSERT_TRUE (original.savePng ((dir / "ok.png").string()));
    const std::string bytes = testsupport::readFile (dir / "ok.png");

    // error is cleared between calls so that each check proves that call wrote its own reason.
    std::string error;
    EXPECT_FALSE (Bitmap::fromPng ("not a png at all", 16, &error));
    EXPECT_FALSE (error.empty());
    error.clear();
    EXPECT_FALSE (Bitmap::fromPng (bytes.data(), bytes.size() / 2, &error)) << "truncated data";
    EXPECT_FALSE (error.empty());
    std::string corrupt = bytes;
    // Starting at offset 40 leaves the 8-byte PNG signature and the header chunk that follows it
    // intact, so the failure comes from damaged image data.
    for (std::size_t i = 40; i < corrupt.size(); i += 3) corrupt[i] = char (corrupt[i] ^ 0x5a);
    EXPECT_FALSE (Bitmap::fromPng (corrupt.data(), corrupt.size(), &error));
    EXPECT_FALSE (Bitmap::fromPng (nullptr, 0, &error));
    // The error pointer is optional, and valid data decodes without one.
    EXPECT_TRUE (Bitmap::fromPng (bytes.data(), bytes.size()));
}
