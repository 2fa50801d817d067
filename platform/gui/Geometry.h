/*
 * Plain value types for pixel geometry. Point adds and subtracts like a vector. Rect is a
 * half-open box whose operations return new rectangles. Color has straight alpha, and withAlpha
 * replaces the alpha without touching the channels.
 */
#pragma once
// Points, rectangles and colours of the view toolkit, in whole pixels.
// A rectangle spans [left, right) x [top, bottom).

#include <algorithm>
#include <cstdint>

namespace gui
{
struct Point
{
    int x = 0;
    int y = 0;

    constexpr bool operator== (const Point&) const = default;
    constexpr Point operator+ (Point o) const { return { x + o.x, y + o.y }; }
    constexpr Point operator- (Point o) const { return { x - o.x, y - o.y }; }
};

struct Rect
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    // Takes a size, not a corner: fromSize (10, 20, 30, 40) gives { 10, 20, 40, 60 }.
    static constexpr Rect fromSize (int x, int y, int w, int h) { return { x, y, x + w, y + h }; }

    constexpr int width() const { return right - left; }
    constexpr int height() const { return bottom - top; }
    // Zero or negative extent on either axis counts as empty, so a rectangle whose right equals
    // its left covers no pixel.
    constexpr bool isEmpty() const { return right <= left || bottom <= top; }
    constexpr Point topLeft() const { return { left, top }; }
    // Right and bottom are excluded: { 0, 0, 10, 10 } contains (9, 9) but not (10, 0).
    constexpr bool contains (Point p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
    constexpr bool intersects (const Rect& o) const
    {
        // The comparisons are strict, so rectangles that only share an edge do not intersect.
        return left < o.right && o.left < right && top < o.bottom && o.top < bottom;
    }
    constexpr Rect intersection (const Rect& o) const
    {
        Rect r { std::max (left, o.left), std::max (top, o.top), std::min (right, o.right), std::min (bottom, o.bottom) };
        // When there is no overlap the result is the default rectangle, not an inverted one.
        return r.isEmpty() ? Rect {} : r;
    }
    constexpr Rect united (const Rect& o) const
    {
        // An empty side is ignored, so uniting with a default Rect returns the other rectangle
        // unchanged.
        if (isEmpty()) return o;
        if (o.isEmpty()) return *this;
        return { std::min (left, o.left), std::min (top, o.top), std::max (right, o.right), std::max (bottom, o.bottom) };
    }
    constexpr Rect translated (int dx, int dy) const { return { left + dx, top + dy, right + dx, bottom + dy }; }
    // Shrinks by d on every side; a negative d grows the rectangle.
    constexpr Rect reduced (int d) const { return { left + d, top + d, right - d, bottom - d }; }
    constexpr bool operator== (const Rect&) const = default;
};

/// A colour with straight (not premultiplied) alpha.
struct Color
{
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    std::uint8_t a = 255;

    constexpr bool operator== (const Color&) const = default;
    constexpr Color withAlpha (std::uint8_t alpha) const { return { r, g, b, alpha }; }
};
} // namespace gui
