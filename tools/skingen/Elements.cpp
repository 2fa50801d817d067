/*
 * Draws the skin's small element bitmaps with cairo, each as a vertical strip of equal frames.
 * drawElement looks the id up in the skin table and picks a drawing routine for it. eachFrame then
 * runs that routine once per frame, with the Painter's transform reset so the routine always draws
 * one frame in 100 % units. Two-state elements treat frame 1 as "on". Knob, ring and ball routines
 * turn the frame index into a rotation.
 */
#include "Elements.h"

#include "Painter.h"

#include "core/resources/SkinLayout.h"

#include <cmath>
#include <functional>

namespace skingen
{
namespace
{
using skin::BitmapSpec;
using P = Painter;

/// Calls draw(painter, state) once per frame of the bitmap, in 100 % units of one frame.
void eachFrame (const BitmapSpec& entry, int scaleIndex, gui::Bitmap& out, const std::function<void (P&, int)>& draw)
{
    // Pixel size of one frame at this scale; the height is converted to double first so the
    // division by the frame count is not an integer one.
    const double frameW = entry.widthAt (scaleIndex);
    const double frameH = double (entry.heightAt (scaleIndex)) / entry.frames;
    // The factor given here is replaced on every frame, because frame() resets the matrix to its
    // own per-frame scale.
    Painter p (out, skin::scaleFactor (scaleIndex));
    for (int k = 0; k < entry.frames; ++k)
    {
        // Offset is in device pixels and the scale maps 100 % units to pixels, e.g. width 20 drawn
        // 40 pixels wide with two frames 80 pixels tall gives fx = fy = 2 and frame 1 starting 40
        // pixels down.
        p.frame (k * frameH, frameW / entry.width, frameH / entry.frameHeight());
        cairo_save (p.cr());
        // The clip in 100 % units of one frame keeps anything a routine draws past its edges, such
        // as glows or shadows, out of the neighbouring frames.
        cairo_rectangle (p.cr(), 0, 0, entry.width, entry.frameHeight());
        cairo_clip (p.cr());
        // Line width, cap, dash and clip changes made by the routine are undone by the restore
        // that follows, so no frame inherits state from the one before.
        draw (p, k);
        cairo_restore (p.cr());
    }
}

// ---------------------------------------------------------------- lamps

void led (P& p, double cx, double cy, double r, bool lit, const Rgb& colour)
{
    cairo_t* c = p.cr();
    // A faint light lip offset 0.6 downwards, then a dark socket 1 unit wider than the lamp, so
    // the lamp looks set into the panel.
    p.circle (cx, cy + 0.6, r + 1.2);
    p.source (rgb (255, 255, 255, 0.07));
    cairo_fill (c);
    p.circle (cx, cy, r + 1.0);
    p.source (rgb (6, 6, 7));
    cairo_fill (c);
    // The glow is drawn before the lamp body so it shows only around it, reaching 2.4 times the
    // lamp radius.
    if (lit)
        p.glow (cx, cy, r * 2.4, colour, 0.45);
    // The gradient's inner circle sits up and left of the centre, which places the highlight
    // there.
    cairo_pattern_t* g = cairo_pattern_create_radial (cx - r * 0.35, cy - r * 0.4, r * 0.1, cx, cy, r);
    if (lit)
    {
        // A lit centre is the colour brightened by 0.45 per channel and clamped, e.g. accent red
        // 0.69 becomes 1.0, falling to 60 % of the colour at the rim.
        cairo_pattern_add_color_stop_rgb (g, 0, std::min (1.0, colour.r + 0.45), std::min (1.0, colour.g + 0.45),
                                          std::min (1.0, colour.b + 0.45));
        cairo_pattern_add_color_stop_rgb (g, 0.55, colour.r, colour.g, colour.b);
        cairo_pattern_add_color_stop_rgb (g, 1, colour.r * 0.6, colour.g * 0.6, colour.b * 0.6);
    }
    else
    {
        // Unlit, the colour is dimmed to 32 % plus a little grey at the centre and 12 % at the
        // rim, e.g. accent red 0.69 gives 0.28 and 0.11.
        cairo_pattern_add_color_stop_rgb (g, 0, colour.r * 0.32 + 0.06, colour.g * 0.32 + 0.06, colour.b * 0.32 + 0.06);
        cairo_pattern_add_color_stop_rgb (g, 1, colour.r * 0.12 + 0.03, colour.g * 0.12 + 0.03, colour.b * 0.12 + 0.03);
    }
    p.circle (cx, cy, r);
    cairo_set_source (c, g);
    cairo_fill (c);
    cairo_pattern_destroy (g);
}

// ---------------------------------------------------------------- buttons

/// A button face of w × 30 with a label and a small lamp.
void buttonFace (P& p, double w, const std::string& label, bool lit, bool transparent)
{
    // Transparent draws nothing at all into this frame.
    if (transparent) return;
    cairo_t* c = p.cr();
    // The shadow box is one unit lower and one unit taller than the face drawn over it, so it
    // shows as a dark line under the bottom edge.
    p.fillBox (1, 2, w - 2, 27, 5, rgb (0, 0, 0, 0.55));
    // roundedBox only appends a sub-path, so the path left by fillBox is cleared before the face
    // outline is built.
    cairo_new_path (c);
    p.roundedBox (1, 1, w - 2, 26, 5);
    cairo_pattern_t* g = cairo_pattern_create_linear (0, 1, 0, 27);
    cairo_pattern_add_color_stop_rgb (g, 0, 0.215, 0.224, 0.240);
    cairo_pattern_add_color_stop_rgb (g, 1, 0.160, 0.166, 0.180);
    cairo_set_source (c, g);
    cairo_fill (c);
    cairo_pattern_destroy (g);
    // The outline is what marks the lit state, in translucent accent, next to the lamp.
    p.strokeBox (1, 1, w - 2, 26, 5, lit ? rgb (176, 195, 0, 0.75) : rgb (255, 255, 255, 0.09), 1);
    const double lampX = 10;
    led (p, lampX, 14, 3.0, lit, palette::accent);
    // The label is centred between the lamp's right side (lampX + 5) and the right edge, e.g. w =
    // 62 gives x = 38.5.
    p.text (label, (w + lampX + 5) / 2, 14, 10, lit ? rgb (236, 240, 220) : palette::dimText, P::Align::centre, true, 0.8);
}

void resetButton (P& p, int which, bool active)
{
    cairo_t* c = p.cr();
    // The round button fits a 32 × 32 box, with the shadow one unit lower and one unit wider than
    // the face.
    const double cx = 16, cy = 16, r = 13;
    p.circle (cx, cy + 1, r + 1);
    p.source (rgb (0, 0, 0, 0.6));
    cairo_fill (c);
    cairo_pattern_t* g = cairo_pattern_create_linear (0, cy - r, 0, cy + r);
    cairo_pattern_add_color_stop_rgb (g, 0, 0.23, 0.24, 0.26);
    cairo_pattern_add_color_stop_rgb (g, 1, 0.15, 0.155, 0.17);
    p.circle (cx, cy, r);
    cairo_set_source (c, g);
    cairo_fill (c);
    cairo_pattern_destroy (g);
    p.circle (cx, cy, r - 0.5);
    p.source (active ? rgb (176, 195, 0, 0.55) : rgb (255, 255, 255, 0.08));
    cairo_set_line_width (c, 1);
    cairo_stroke (c);
    p.source (active ? palette::accent : rgb (80, 82, 86));
    // The glyph colour is set first, then the path is cleared so the glyph's bars and triangles
    // form one new path.
    cairo_new_path (c);
    if (which == 0) // |<
    {
        cairo_rectangle (c, 9, 10, 2, 12);
        cairo_move_to (c, 22, 10);
        cairo_line_to (c, 13, 16);
        cairo_line_to (c, 22, 22);
        cairo_close_path (c);
    }
    else if (which == 1) // centre mark
    {
        cairo_rectangle (c, 15, 8, 2, 16);
        cairo_move_to (c, 8, 12);
        cairo_line_to (c, 13, 16);
        cairo_line_to (c, 8, 20);
        cairo_close_path (c);
        cairo_move_to (c, 24, 12);
        cairo_line_to (c, 19, 16);
        cairo_line_to (c, 24, 20);
        cairo_close_path (c);
    }
    else // >|
    {
        cairo_rectangle (c, 21, 10, 2, 12);
        cairo_move_to (c, 10, 10);
        cairo_line_to (c, 19, 16);
        cairo_line_to (c, 10, 22);
        cairo_close_path (c);
    }
    // Every sub-path of the chosen glyph is filled in this one call.
    cairo_fill (c);
}

void star (P& p, double cx, double cy, double r, bool lit)
{
    cairo_t* c = p.cr();
    cairo_new_path (c);
    // Ten points 36° apart starting straight up, alternating the outer radius and 0.45 of it,
    // giving five tips and five inner corners.
    for (int i = 0; i < 10; ++i)
    {
        const double a = -M_PI / 2 + i * M_PI / 5;
        const double rr = (i % 2) ? r * 0.45 : r;
        if (i == 0) cairo_move_to (c, cx + rr * std::cos (a), cy + rr * std::sin (a));
        else cairo_line_to (c, cx + rr * std::cos (a), cy + rr * std::sin (a));
    }
    cairo_close_path (c);
    // fill_preserve keeps the path so the same outline is stroked afterwards in a lighter colour.
    if (lit)
    {
        p.source (rgb (230, 200, 40));
        cairo_fill_preserve (c);
        p.source (rgb (255, 236, 140));
    }
    else
    {
        p.source (rgb (255, 255, 255, 0.04));
        cairo_fill_preserve (c);
        p.source (rgb (120, 122, 126));
    }
    cairo_set_line_width (c, 1);
    cairo_stroke (c);
}

void arrow (P& p, bool left, bool lit)
{
    // One state is 16 × 12.
    cairo_t* c = p.cr();
    cairo_new_path (c);
    // An open chevron with its point at x = 6 for left and x = 10 for right, stroked with round
    // ends rather than filled.
    if (left)
    {
        cairo_move_to (c, 10, 2.5);
        cairo_line_to (c, 6, 6);
        cairo_line_to (c, 10, 9.5);
    }
    else
    {
        cairo_move_to (c, 6, 2.5);
        cairo_line_to (c, 10, 6);
        cairo_line_to (c, 6, 9.5);
    }
    cairo_set_line_width (c, 1.8);
    cairo_set_line_cap (c, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join (c, CAIRO_LINE_JOIN_ROUND);
    p.source (lit ? palette::accent : rgb (118, 120, 124));
    cairo_stroke (c);
}

// ---------------------------------------------------------------- knobs

constexpr double knobStart = 0.75 * M_PI;   // 135° past +x, clockwise: lower left
// Ends at 2.25π, the lower right, which leaves the 90° gap at the bottom.
constexpr double knobTravel = 1.5 * M_PI;   // 270°

double knobAngle (int frame)
{
    // Frames are spread evenly from start to end, so the middle frame (knobFrames - 1) / 2 lands
    // at 0.75π + 0.75π = 1.5π, straight up; knobFrames must be at least 2 for this division.
    return knobStart + knobTravel * frame / double (skin::knobFrames - 1);
}

void knobRing (P& p, int frame, bool thick, bool fromCentre)
{
    cairo_t* c = p.cr();
    const double cx = 23.5, cy = 23.5;
    // The thick ring sits half a unit further in, so both rings reach about the same outer edge
    // (22 versus 21.5).
    const double r = thick ? 20.0 : 20.5, w = thick ? 4.0 : 2.0;
    // Butt caps keep the arcs ending exactly on their angles.
    cairo_set_line_cap (c, CAIRO_LINE_CAP_BUTT);
    cairo_new_path (c);
    // The full track is stroked twice: a dark border two units wider, then a grey core.
    cairo_arc (c, cx, cy, r, knobStart, knobStart + knobTravel);
    p.source (rgb (10, 10, 11));
    cairo_set_line_width (c, w + 2);
    cairo_stroke (c);
    cairo_new_path (c);
    cairo_arc (c, cx, cy, r, knobStart, knobStart + knobTravel);
    p.source (rgb (52, 54, 58));
    cairo_set_line_width (c, w);
    cairo_stroke (c);
    const double a = knobAngle (frame);
    // The filled part starts either at the track start or at 1.5π, the straight-up angle of the
    // middle frame, for values that sit around a centre.
    const double from = fromCentre ? 1.5 * M_PI : knobStart;
    // cairo_arc runs towards increasing angles, so the ends are ordered; a value left of centre
    // fills from itself up to 1.5π.
    const double lo = std::min (from, a), hi = std::max (from, a);
    // An empty arc (frame 0 from the start, or the middle frame from the centre) is skipped,
    // leaving only the end mark.
    if (hi - lo > 1e-6)
    {
        cairo_new_path (c);
        cairo_arc (c, cx, cy, r, lo, hi);
        p.source (rgb (176, 195, 0, 0.35));
        cairo_set_line_width (c, w + 2.5);
        cairo_stroke (c);
        cairo_new_path (c);
        cairo_arc (c, cx, cy, r, lo, hi);
        p.source (palette::accent);
        cairo_set_line_width (c, w);
        cairo_stroke (c);
    }
    // The value's end mark.
    cairo_new_path (c);
    // A short bright arc of 0.09 rad centred on the value, one unit wider than the ring, so the
    // value shows even when the filled arc is empty.
    cairo_arc (c, cx, cy, r, a - 0.045, a + 0.045);
    p.source (rgb (236, 244, 180));
    cairo_set_line_width (c, w + 1);
    cairo_stroke (c);
}

void knobBody (P& p, int frame, bool green)
{
    cairo_t* c = p.cr();
    // The body is centred on the same point as the rings but smaller, so a ring frame and a body
    // frame can be stacked.
    const double cx = 23.5, cy = 23.5, r = 15.0;
    const double a = knobAngle (frame);
    // Drop shadow 1.5 units lower and 1 unit wider than the body.
    p.circle (cx, cy + 1.5, r + 1);
    p.source (rgb (0, 0, 0, 0.55));
    cairo_fill (c);
    if (green)
    {
        p.circle (cx, cy, r);
        cairo_pattern_t* g = cairo_pattern_create_linear (0, cy - r, 0, cy + r);
        cairo_pattern_add_color_stop_rgb (g, 0, 0.76, 0.83, 0.10);
        cairo_pattern_add_color_stop_rgb (g, 1, 0.56, 0.63, 0.0);
        cairo_set_source (c, g);
        cairo_fill (c);
        cairo_pattern_destroy (g);
        p.circle (cx, cy, r - 0.5);
        p.source (rgb (255, 255, 255, 0.25));
        cairo_set_line_width (c, 1);
        cairo_stroke (c);
        // The notch: a dark groove from the rim inwards.
        cairo_new_path (c);
        // The notch runs from 2.5 to 9 units inside the rim along the value angle; the green body
        // ends here without knurling or cap.
        cairo_move_to (c, cx + std::cos (a) * (r - 2.5), cy + std::sin (a) * (r - 2.5));
        cairo_line_to (c, cx + std::cos (a) * (r - 9), cy + std::sin (a) * (r - 9));
        cairo_set_line_cap (c, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_width (c, 3);
        p.source (rgb (38, 44, 0));
        cairo_stroke (c);
        return;
    }
    // Black knob: knurled rim, domed cap, light pointer.
    p.circle (cx, cy, r);
    cairo_pattern_t* rim = cairo_pattern_create_linear (0, cy - r, 0, cy + r);
    cairo_pattern_add_color_stop_rgb (rim, 0, 0.30, 0.31, 0.33);
    cairo_pattern_add_color_stop_rgb (rim, 1, 0.08, 0.08, 0.09);
    cairo_set_source (c, rim);
    cairo_fill (c);
    cairo_pattern_destroy (rim);
    // 36 ticks 10° apart, starting at the value angle, so the knurling turns with the knob from
    // frame to frame.
    for (int i = 0; i < 36; ++i)
    {
        const double t = a + i * M_PI / 18;
        cairo_new_path (c);
        cairo_move_to (c, cx + std::cos (t) * (r - 0.5), cy + std::sin (t) * (r - 0.5));
        cairo_line_to (c, cx + std::cos (t) * (r - 2.5), cy + std::sin (t) * (r - 2.5));
        p.source (rgb (0, 0, 0, 0.45));
        cairo_set_line_width (c, 0.8);
        cairo_stroke (c);
    }
    p.circle (cx, cy, r - 3);
    // The cap's radial gradient is offset up and left, which puts the dome's highlight there.
    cairo_pattern_t* cap = cairo_pattern_create_radial (cx - 4, cy - 5, 1, cx, cy, r - 3);
    cairo_pattern_add_color_stop_rgb (cap, 0, 0.26, 0.27, 0.29);
    cairo_pattern_add_color_stop_rgb (cap, 1, 0.09, 0.09, 0.10);
    cairo_set_source (c, cap);
    cairo_fill (c);
    cairo_pattern_destroy (cap);
    cairo_new_path (c);
    // The pointer runs from radius 4 out to just inside the rim, along the value angle.
    cairo_move_to (c, cx + std::cos (a) * 4, cy + std::sin (a) * 4);
    cairo_line_to (c, cx + std::cos (a) * (r - 1.5), cy + std::sin (a) * (r - 1.5));
    cairo_set_line_cap (c, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_width (c, 2.2);
    p.source (rgb (240, 240, 236));
    cairo_stroke (c);
}

// ---------------------------------------------------------------- ball

void ball (P& p, int frame, bool ghost)
{
    cairo_t* c = p.cr();
    const double cx = 48, cy = 48, r = 36;
    // The ghost is a translucent sphere with an outline, with no shadow, globe lines or gloss, and
    // is the same for every frame.
    if (ghost)
    {
        p.circle (cx, cy, r);
        cairo_pattern_t* g = cairo_pattern_create_radial (cx - 10, cy - 12, 2, cx, cy, r);
        cairo_pattern_add_color_stop_rgba (g, 0, 0.85, 0.9, 0.6, 0.30);
        cairo_pattern_add_color_stop_rgba (g, 1, 0.45, 0.5, 0.1, 0.12);
        cairo_set_source (c, g);
        cairo_fill (c);
        cairo_pattern_destroy (g);
        p.circle (cx, cy, r - 0.5);
        p.source (rgb (176, 195, 0, 0.45));
        cairo_set_line_width (c, 1.2);
        // Dashing is switched off explicitly before the outline is stroked.
        cairo_set_dash (c, nullptr, 0, 0);
        cairo_stroke (c);
        return;
    }
    // Shadow on the track.
    cairo_save (c);
    // The shadow is a glow flattened to 18 % height and centred 4 units below the ball.
    cairo_translate (c, cx, cy + r + 4);
    cairo_scale (c, 1.0, 0.18);
    p.glow (0, 0, r, rgb (0, 0, 0), 0.8);
    cairo_restore (c);
    // Sphere.
    p.circle (cx, cy, r);
    cairo_pattern_t* g = cairo_pattern_create_radial (cx - 12, cy - 14, 3, cx, cy, r);
    cairo_pattern_add_color_stop_rgb (g, 0, 0.42, 0.44, 0.47);
    cairo_pattern_add_color_stop_rgb (g, 0.6, 0.16, 0.17, 0.19);
    cairo_pattern_add_color_stop_rgb (g, 1, 0.05, 0.05, 0.06);
    cairo_set_source (c, g);
    cairo_fill (c);
    cairo_pattern_destroy (g);
    // Meridians and the equator of a globe turning about a slightly tilted axis.
    const double turn = 2 * M_PI * frame / skin::ballAnimatedFrames;
    const double tilt = 0.38;
    auto project = [&] (double x, double y, double z, double& sx, double& sy) {
        // Rotates the point about the x axis by the tilt, then projects it flat with screen y
        // pointing up; the returned rotated z is used as depth.
        const double y2 = y * std::cos (tilt) - z * std::sin (tilt);
        const double z2 = y * std::sin (tilt) + z * std::cos (tilt);
        sx = cx + r * x;
        sy = cy - r * y2;
        return z2;
    };
    auto curve = [&] (const std::function<void (double, double&, double&, double&)>& point, double width) {
        const int steps = 90;
        for (int i = 0; i < steps; ++i)
        {
            double x0, y0, z0, x1, y1, z1, sx0, sy0, sx1, sy1;
            point (double (i) / steps, x0, y0, z0);
            point (double (i + 1) / steps, x1, y1, z1);
            const double d0 = project (x0, y0, z0, sx0, sy0), d1 = project (x1, y1, z1, sx1, sy1);
            const double depth = (d0 + d1) / 2;
            // Segments whose average depth is not positive are on the far half of the globe and
            // are not drawn.
            if (depth <= 0) continue;
            cairo_new_path (c);
            cairo_move_to (c, sx0, sy0);
            cairo_line_to (c, sx1, sy1);
            // Nearer segments are more opaque and wider: depth 1 gives full alpha and full width,
            // depth near 0 gives alpha 0.25 and 60 % width; the colour matches the accent.
            cairo_set_source_rgba (c, 0.69, 0.765, 0.0, 0.25 + 0.75 * depth);
            cairo_set_line_width (c, width * (0.6 + 0.4 * depth));
            cairo_stroke (c);
        }
    };
    cairo_set_line_cap (c, CAIRO_LINE_CAP_ROUND);
    // Six half great circles from pole to pole, 60° apart; meridian 0 is drawn thicker so the turn
    // stays visible even though the other lines repeat every 60°.
    for (int m = 0; m < 6; ++m)
    {
        const double phi = turn + m * M_PI / 3;
        curve ([phi] (double t, double& x, double& y, double& z) {
            const double psi = t * M_PI;
            x = std::sin (psi) * std::cos (phi);
            y = std::cos (psi);
            z = std::sin (psi) * std::sin (phi);
        }, m == 0 ? 2.6 : 1.4);
    }
    // The equator is a full circle in the y = 0 plane and is tilted by project like the meridians.
    curve ([] (double t, double& x, double& y, double& z) {
        const double a = t * 2 * M_PI;
        x = std::cos (a);
        y = 0;
        z = std::sin (a);
    }, 1.6);
    // Gloss.
    cairo_save (c);
    // The gloss is a white glow flattened to 62 % height, up and left of centre.
    cairo_translate (c, cx - 11, cy - 17);
    cairo_scale (c, 1.0, 0.62);
    p.glow (0, 0, 15, rgb (255, 255, 255), 0.30);
    cairo_restore (c);
    p.circle (cx, cy, r - 0.5);
    p.source (rgb (255, 255, 255, 0.10));
    cairo_set_line_width (c, 1);
    cairo_stroke (c);
}

// ---------------------------------------------------------------- others

void meterBar (P& p)
{
    cairo_t* c = p.cr();
    const int segments = 18;
    // 18 segments share 54 units, so each is 3 units tall and drawn 2 units high, leaving a 1-unit
    // gap.
    const double h = 54.0 / segments;
    for (int i = 0; i < segments; ++i)
    {
        const double level = 1.0 - (i + 0.5) / segments; // 1 at the top
        // The level is taken at each segment's middle: the top three segments (level above 0.85)
        // are red, the next three (above 0.65) amber, and the other twelve accent.
        Rgb col = level > 0.85 ? rgb (236, 64, 40) : level > 0.65 ? rgb (236, 200, 30) : palette::accent;
        cairo_rectangle (c, 0, i * h, 7, h - 1);
        p.source (col);
        cairo_fill (c);
    }
}

void switchRing (P& p, bool dot)
{
    cairo_t* c = p.cr();
    // A faint lip 0.6 lower, a dark socket, then a ring that is grey when off and accent when on.
    p.circle (10, 10.6, 7.8);
    p.source (rgb (255, 255, 255, 0.06));
    cairo_fill (c);
    p.circle (10, 10, 7.5);
    p.source (rgb (12, 12, 13));
    cairo_fill (c);
    p.circle (10, 10, 6.5);
    p.source (dot ? palette::accent : rgb (96, 98, 102));
    cairo_set_line_width (c, 1.6);
    cairo_stroke (c);
    // The glow is drawn over the ring, then a light accent dot at the centre.
    if (dot)
    {
        p.glow (10, 10, 7, palette::accent, 0.5);
        p.circle (10, 10, 3.2);
        p.source (rgb (214, 232, 60));
        cairo_fill (c);
    }
}
} // namespace

bool drawElement (int id100, int scaleIndex, gui::Bitmap& out)
{
    // Ids missing from the skin table are rejected before any drawing.
    const skin::BitmapSpec* entry = skin::findBitmap (id100);
    if (entry == nullptr) return false;
    const Rgb red = rgb (236, 64, 40), blue = rgb (40, 150, 240), amber = rgb (250, 170, 20);
    // Frame 1 is drawn as "on" and every other frame as "off"; routines that ignore the flag draw
    // the same picture in both frames.
    auto twoStates = [&] (const std::function<void (P&, bool)>& draw) {
        eachFrame (*entry, scaleIndex, out, [&] (P& p, int k) { draw (p, k == 1); });
    };
    // Passes the frame index straight to the routine, for strips whose frames differ or are all
    // the same.
    auto frames = [&] (const std::function<void (P&, int)>& draw) { eachFrame (*entry, scaleIndex, out, draw); };
    switch (id100)
    {
        case skin::id::led: twoStates ([] (P& p, bool on) { led (p, 10, 10, 5, on, palette::accent); }); return true;
        case skin::id::ledRed: twoStates ([&] (P& p, bool on) { led (p, 10, 10, 5, on, red); }); return true;
        case skin::id::ledBlue: twoStates ([&] (P& p, bool on) { led (p, 10, 10, 5, on, blue); }); return true;
        case skin::id::ledAmber: twoStates ([&] (P& p, bool on) { led (p, 10, 10, 5, on, amber); }); return true;
        case skin::id::ledSmallDark: frames ([] (P& p, int) { led (p, 10, 10, 5, false, palette::accent); }); return true;
        case skin::id::ledSmallLit: frames ([] (P& p, int) { led (p, 10, 10, 5, true, palette::accent); }); return true;
        case skin::id::arrowLeft: twoStates ([] (P& p, bool on) { arrow (p, true, on); }); return true;
        case skin::id::arrowRight: twoStates ([] (P& p, bool on) { arrow (p, false, on); }); return true;
        // editModified is lit in both frames and editUnmodified unlit in both, while editInitial
        // follows the frame's state.
        case skin::id::editModified: twoStates ([] (P& p, bool) { buttonFace (p, 62, "EDIT", true, false); }); return true;
        case skin::id::editUnmodified: twoStates ([] (P& p, bool) { buttonFace (p, 62, "EDIT", false, false); }); return true;
        case skin::id::editInitial: twoStates ([] (P& p, bool on) { buttonFace (p, 62, "EDIT", on, false); }); return true;
        case skin::id::orig: twoStates ([] (P& p, bool on) { buttonFace (p, 70, "ORIG", on, false); }); return true;
        case skin::id::help: twoStates ([] (P& p, bool on) { buttonFace (p, 60, "HELP", on, false); }); return true;
        case skin::id::bypass: twoStates ([] (P& p, bool on) { buttonFace (p, 70, "BYPASS", on, false); }); return true;
        case skin::id::manager: return true; // fully transparent: a click area over the background's label
        case skin::id::starSwitch: twoStates ([] (P& p, bool on) { star (p, 8, 9, 6.5, on); }); return true;
        case skin::id::starDim: frames ([] (P& p, int) { star (p, 8, 9, 6.5, false); }); return true;
        case skin::id::starLit: frames ([] (P& p, int) { star (p, 8, 9, 6.5, true); }); return true;
        case skin::id::searchField: return true; // fully transparent: the field is drawn in the background
        case skin::id::meterBar: frames ([] (P& p, int) { meterBar (p); }); return true;
        case skin::id::ball: frames ([] (P& p, int k) { ball (p, k, false); }); return true;
        case skin::id::ghostBall: frames ([] (P& p, int) { ball (p, 0, true); }); return true;
        // A 1 × 256 vertical fade from half-opaque accent at the top to transparent at the bottom,
        // the same in every frame.
        case skin::id::greenRamp:
            frames ([] (P& p, int) {
                cairo_pattern_t* g = cairo_pattern_create_linear (0, 0, 0, 256);
                cairo_pattern_add_color_stop_rgba (g, 0, 0.69, 0.765, 0.0, 0.5);
                cairo_pattern_add_color_stop_rgba (g, 1, 0.69, 0.765, 0.0, 0.0);
                cairo_rectangle (p.cr(), 0, 0, 1, 256);
                cairo_set_source (p.cr(), g);
                cairo_fill (p.cr());
                cairo_pattern_destroy (g);
            });
            return true;
        case skin::id::switchRing: twoStates ([] (P& p, bool on) { switchRing (p, on); }); return true;
        case skin::id::knobBody: frames ([] (P& p, int k) { knobBody (p, k, false); }); return true;
        case skin::id::knobBodyGreen: frames ([] (P& p, int k) { knobBody (p, k, true); }); return true;
        case skin::id::ringThickFromStart: frames ([] (P& p, int k) { knobRing (p, k, true, false); }); return true;
        case skin::id::ringThickFromCentre: frames ([] (P& p, int k) { knobRing (p, k, true, true); }); return true;
        case skin::id::ringThinFromStart: frames ([] (P& p, int k) { knobRing (p, k, false, false); }); return true;
        case skin::id::ringThinFromCentre: frames ([] (P& p, int k) { knobRing (p, k, false, true); }); return true;
        // The reset buttons draw the same picture in both frames; active or inactive is chosen by
        // the id.
        case skin::id::resetLeftActive: twoStates ([] (P& p, bool) { resetButton (p, 0, true); }); return true;
        case skin::id::resetLeftInactive: twoStates ([] (P& p, bool) { resetButton (p, 0, false); }); return true;
        case skin::id::resetCentreActive: twoStates ([] (P& p, bool) { resetButton (p, 1, true); }); return true;
        case skin::id::resetCentreInactive: twoStates ([] (P& p, bool) { resetButton (p, 1, false); }); return true;
        case skin::id::resetRightActive: twoStates ([] (P& p, bool) { resetButton (p, 2, true); }); return true;
        case skin::id::resetRightInactive: twoStates ([] (P& p, bool) { resetButton (p, 2, false); }); return true;
        // Ids in the table that have no case here are reported as not being elements.
        default: return false;
    }
}
} // namespace skingen
