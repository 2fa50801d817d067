/*
 * Paints the editor's background bitmaps with cairo through Painter. drawBackground checks the id,
 * makes a Painter at the chosen scale, lays down the shared brushed panel and then draws one
 * screen. The front and manager screens both start from header. Positions come from the skin
 * layout's ControlSpec entries, looked up by name with front(), so the painted wells, labels and
 * sections sit where the controls are placed.
 */
#include "Backgrounds.h"

#include "Painter.h"

#include "core/resources/SkinLayout.h"

#include <cmath>
#include <string>
#include <vector>

namespace skingen
{
namespace
{
using P = Painter;
using skin::ControlSpec;

constexpr double headerBottom = 110;
constexpr double labelSize = 8.5;
const Rgb& labelColour = palette::dimText;

// Searches the front, manager and back screen tables in that order and returns the first entry
// with the name. A name found in none returns skin::folderList, so drawing goes to the folder
// list's place with no error.
const ControlSpec& front (std::string_view name)
{
    for (const auto& c : skin::frontScreen)
        if (c.name == name) return c;
    for (const auto& c : skin::managerScreen)
        if (c.name == name) return c;
    for (const auto& c : skin::backScreen)
        if (c.name == name) return c;
    return skin::folderList;
}

/// Bitmap controls are 20 wide unless their bitmap says otherwise.
double widthOf (const ControlSpec& c)
{
    // A width given in the spec wins; otherwise the bitmap's width, and 20 when the bitmap is not
    // found.
    if (c.w > 0) return c.w;
    const auto* b = skin::findBitmap (c.bitmap);
    return b ? b->width : 20;
}

double heightOf (const ControlSpec& c)
{
    if (c.h > 0) return c.h;
    const auto* b = skin::findBitmap (c.bitmap);
    // For a strip bitmap the height is one frame's, e.g. 400 high with 20 frames gives 20; a
    // single-layout bitmap gives its full height; no bitmap gives 20.
    return b ? (b->layout == skin::BitmapLayout::single ? b->height : b->height / b->frames) : 20;
}

double midY (const ControlSpec& c) { return c.y + heightOf (c) / 2; }

void label (P& p, const std::string& s, double x, double y, P::Align a = P::Align::left, const Rgb& colour = labelColour,
            double size = labelSize)
{
    p.text (s, x, y, size, colour, a, true, 0.9);
}

/// A label to the right of a switch or LED.
void labelRightOf (P& p, const ControlSpec& c, const std::string& s)
{
    // Starts 5 px past the control's right edge, at its vertical middle.
    label (p, s, c.x + widthOf (c) + 5, midY (c));
}

void panelBase (P& p)
{
    cairo_t* c = p.cr();
    // A vertical gradient over the editor's full height, lighter at the top and darker at the
    // bottom; the fill runs 2 px past the width and height.
    cairo_pattern_t* g = cairo_pattern_create_linear (0, 0, 0, skin::editorHeight);
    cairo_pattern_add_color_stop_rgb (g, 0, 0.125, 0.130, 0.142);
    cairo_pattern_add_color_stop_rgb (g, 1, 0.092, 0.096, 0.105);
    cairo_rectangle (c, 0, 0, skin::editorWidth + 2, skin::editorHeight + 2);
    cairo_set_source (c, g);
    cairo_fill (c);
    cairo_pattern_destroy (g);
    // A fine horizontal brushing gives the panel some material.
    for (int y = 0; y < skin::editorHeight; y += 2)
    {
        // Every other row gets a white line whose alpha is 0.012 plus or minus 0.010 from the
        // product of two sines, so between 0.002 and 0.022. The two frequencies keep the pattern
        // from repeating row to row.
        const double a = 0.012 + 0.010 * std::sin (y * 0.37) * std::sin (y * 0.11);
        cairo_rectangle (c, 0, y, skin::editorWidth + 2, 1);
        cairo_set_source_rgba (c, 1, 1, 1, std::max (0.0, a));
        cairo_fill (c);
    }
}

void menuWell (P& p, const ControlSpec& m)
{
    p.well (m.x, m.y, m.w, m.h, 3);
}

void threeBars (P& p, const ControlSpec& s)
{
    // A faint box, then three bars 1.8 high and 4.5 apart, the first 8 below the top, inset 7 on
    // each side.
    p.fillBox (s.x, s.y, s.w, s.h, 5, rgb (255, 255, 255, 0.04));
    p.strokeBox (s.x, s.y, s.w, s.h, 5, rgb (255, 255, 255, 0.10), 1);
    for (int i = 0; i < 3; ++i)
        p.fillBox (s.x + 7, s.y + 8 + i * 4.5, s.w - 14, 1.8, 0.9, palette::text);
}

void logo (P& p, double cx, double cy, double size, const Rgb& colour, const Rgb& accent)
{
    const std::string word = "KELVOR";
    // Letter spacing is 12% of the size. The word starts at cx minus half its measured width, so
    // it is centred on cx.
    const double tracking = size * 0.12;
    const double w = p.textWidth (word, size, true, tracking);
    p.text (word, cx - w / 2, cy, size, colour, P::Align::left, true, tracking);
    // An accent bar under the word: the pan travel with its ball.
    cairo_t* c = p.cr();
    const double y = cy + size * 0.62;
    cairo_new_path (c);
    cairo_move_to (c, cx - w / 2, y);
    cairo_line_to (c, cx + w / 2, y);
    // The accent's 0 to 1 channels are converted to 0 to 255 for rgb, so the same colour can carry
    // alpha 0.35 for the line.
    p.source (rgb (int (accent.r * 255), int (accent.g * 255), int (accent.b * 255), 0.35));
    cairo_set_line_width (c, 1.5);
    cairo_stroke (c);
    // The ball sits 18% of the word's width right of centre, with a radius of a tenth of the size.
    p.circle (cx + w * 0.18, y, size * 0.1);
    p.source (accent);
    cairo_fill (c);
}

/// The top band shared by the front and manager screens.
void header (P& p)
{
    cairo_t* c = p.cr();
    // The header gradient stops at headerBottom. A 1 px dark line at headerBottom and a faint
    // light line just under it give the band its edge.
    cairo_pattern_t* g = cairo_pattern_create_linear (0, 0, 0, headerBottom);
    cairo_pattern_add_color_stop_rgb (g, 0, 0.175, 0.182, 0.198);
    cairo_pattern_add_color_stop_rgb (g, 1, 0.140, 0.146, 0.160);
    cairo_rectangle (c, 0, 0, skin::editorWidth + 2, headerBottom);
    cairo_set_source (c, g);
    cairo_fill (c);
    cairo_pattern_destroy (g);
    cairo_rectangle (c, 0, headerBottom, skin::editorWidth + 2, 1);
    p.source (rgb (0, 0, 0, 0.7));
    cairo_fill (c);
    cairo_rectangle (c, 0, headerBottom + 1, skin::editorWidth + 2, 1);
    p.source (rgb (255, 255, 255, 0.05));
    cairo_fill (c);

    const auto& preset = front ("preset menu");
    const auto& folder = front ("folder menu");
    label (p, "PRESET", preset.x - 8, midY (preset), P::Align::right);
    label (p, "FOLDER", folder.x - 8, midY (folder), P::Align::right);
    menuWell (p, preset);
    menuWell (p, folder);

    const auto& ecs = front ("ECS menu");
    p.fillBox (ecs.x, ecs.y, ecs.w, ecs.h, 4, rgb (255, 255, 255, 0.05));
    p.strokeBox (ecs.x, ecs.y, ecs.w, ecs.h, 4, rgb (255, 255, 255, 0.12), 1);
    // The label is shifted 4 left of the box centre to leave room for the chevron drawn at the
    // right end.
    label (p, "ECS", ecs.x + ecs.w / 2 - 4, midY (ecs), P::Align::centre, palette::text);
    cairo_new_path (c);
    // The chevron is three points 4 px apart, forming a V that points down, from 8.5 to 12.5 below
    // the box top.
    cairo_move_to (c, ecs.x + ecs.w - 13, ecs.y + 8.5);
    cairo_line_to (c, ecs.x + ecs.w - 9, ecs.y + 12.5);
    cairo_line_to (c, ecs.x + ecs.w - 5, ecs.y + 8.5);
    p.source (palette::dimText);
    cairo_set_line_width (c, 1.4);
    cairo_stroke (c);

    // MANAGER: the button's bitmap is transparent, the face is here.
    const auto& mgr = front ("MANAGER");
    // The shadow is one px lower and one px taller than the 68 by 26 face, which starts 1 px
    // inside the button.
    p.fillBox (mgr.x + 1, mgr.y + 2, 68, 27, 5, rgb (0, 0, 0, 0.55));
    p.fillBox (mgr.x + 1, mgr.y + 1, 68, 26, 5, rgb (50, 52, 57));
    p.strokeBox (mgr.x + 1, mgr.y + 1, 68, 26, 5, rgb (255, 255, 255, 0.09), 1);
    label (p, "MANAGER", mgr.x + 35, mgr.y + 14, P::Align::centre, palette::text, 9);

    // Meters: two wells, IN and OUT.
    const auto& inL = front ("input meter left");
    const auto& outL = front ("output meter left");
    for (const ControlSpec* m : { &inL, &outL })
    {
        // Each well starts 2 px above and left of the meter's top-left. The label is centred 7
        // right of it and 63 below.
        p.well (m->x - 2, m->y - 2, 18, 58, 2);
        label (p, m == &inL ? "IN" : "OUT", m->x + 7, m->y + 63, P::Align::centre, palette::faintText, 7.5);
    }

    const auto& backArea = front ("back-screen area");
    logo (p, backArea.x + backArea.w / 2, backArea.y + 38, 30, palette::light, palette::accent);
    label (p, "STEREO FIELD MOTION", backArea.x + backArea.w / 2, backArea.y + 70, P::Align::centre, palette::faintText,
           7.5);

    const auto& web = front ("web-site area");
    const double wx = web.x + web.w / 2, wy = web.y + web.h / 2;
    cairo_new_path (c);
    cairo_move_to (c, wx - 52, wy + 7);
    cairo_line_to (c, wx - 44, wy - 7);
    cairo_line_to (c, wx - 36, wy + 7);
    cairo_close_path (c);
    p.source (palette::accent);
    cairo_fill (c);
    p.text ("TOLVANE", wx - 30, wy, 15, palette::text, P::Align::left, true, 2.0);

    threeBars (p, front ("settings button"));
}

void frontScreen (P& p)
{
    cairo_t* c = p.cr();
    header (p);

    // Left: spring back and Doppler.
    p.section (14, 113, 140, 157, "SPRING BACK");
    const char* springLabels[] = { "TIME", "DESTINATION", "QUANTIZE" };
    const char* springMenus[] = { "Spring Back Time menu", "Spring Back Destination menu", "Spring Back Quantization menu" };
    for (int i = 0; i < 3; ++i)
    {
        const auto& m = front (springMenus[i]);
        label (p, springLabels[i], m.x + m.w / 2, m.y - 8, P::Align::centre, palette::dimText, 7.5);
        menuWell (p, m);
    }
    p.section (14, 276, 140, 202, "");
    const auto& dop = front ("Doppler switch");
    label (p, "DOPPLER", dop.x - 8, midY (dop), P::Align::right, palette::faintText);

    // Centre: the disrupt stage.
    p.section (160, 116, 786, 362, "DISRUPT");
    const char* resets[] = { "reset to left", "reset to centre", "reset to right" };
    const char* resetLabels[] = { "TO LEFT", "TO CENTRE", "TO RIGHT" };
    for (int i = 0; i < 3; ++i)
    {
        const auto& b = front (resets[i]);
        label (p, resetLabels[i], b.x + 16, b.y + 44, P::Align::centre, palette::faintText, 7.5);
    }
    const auto& pan = front ("pan display");
    const double hw = skin::panHandle;
    // travel is how far the handle's centre can move: the display width less the handle and the
    // left margin. x0 and x1 are the handle centre at either end.
    const double travel = pan.w - hw - skin::panMargin[0];
    const double y = pan.y + hw / 2;
    const double x0 = pan.x + hw / 2, x1 = pan.x + hw / 2 + travel;
    p.well (x0 - 14, y - 6, x1 - x0 + 28, 12, 6);
    for (int i = 0; i <= 16; ++i)
    {
        // There are 17 ticks across the travel, drawn above and below the well, 18 px from its
        // middle. Ticks 0, 8 and 16 are 10 long, other even ones 6, odd ones 3; e.g. tick 4 sits
        // at a quarter of the travel and is 6 long. The centre tick, 8, is tinted.
        const double x = x0 + travel * i / 16.0;
        const double len = (i % 8 == 0) ? 10 : (i % 2 == 0) ? 6 : 3;
        cairo_rectangle (c, x - 0.5, y - 18 - len, 1, len);
        cairo_rectangle (c, x - 0.5, y + 18, 1, len);
        p.source (i == 8 ? rgb (176, 195, 0, 0.7) : rgb (255, 255, 255, 0.16));
        cairo_fill (c);
    }
    // LIMITS goes left of the lock switch and LOCK to its right, both at the switch's vertical
    // middle.
    label (p, "LIMITS", front ("Lock Left/Right switch").x - 8, midY (front ("Lock Left/Right switch")), P::Align::right,
           palette::faintText);
    labelRightOf (p, front ("Lock Left/Right switch"), "LOCK");
    labelRightOf (p, front ("reset limits"), "RESET");

    // Right: the lazy modulator.
    p.section (950, 116, 140, 362, "");
    labelRightOf (p, front ("Tempo Sync switch"), "SYNC");
    labelRightOf (p, front ("Lazy Mode switch"), "LAZY");
    labelRightOf (p, front ("Const Time switch"), "CONST");
    const auto& mode = front ("Lazy Mode menu");
    const auto& trig = front ("Trigger menu");
    label (p, "MODE", mode.x + mode.w / 2, mode.y - 8, P::Align::centre);
    label (p, "TRIGGER", trig.x + trig.w / 2, trig.y - 8, P::Align::centre);
    menuWell (p, mode);
    menuWell (p, trig);
    const auto& lfo = front ("LFO display");
    p.well (lfo.x, lfo.y, lfo.w, lfo.h, 3);
}

void managerScreen (P& p, bool findMode)
{
    header (p);
    const auto& listRadio = front ("preset-list mode radio");
    const auto& findRadio = front ("find mode radio");
    // PRESETS is drawn in the bright text colour in list mode and in the dim label colour in find
    // mode.
    label (p, "PRESETS", listRadio.x - 6, midY (listRadio), P::Align::right, findMode ? labelColour : palette::text);
    labelRightOf (p, findRadio, "FIND");
    if (! findMode)
    {
        labelRightOf (p, front ("starred-only switch"), "STARRED");
        labelRightOf (p, front ("date-order switch"), "BY DATE");
        const auto& list = front ("preset list");
        p.well (list.x, list.y, list.w, list.h, 4);
    }
    else
    {
        const auto& search = front ("search field");
        label (p, "SEARCH", search.x - 8, midY (search), P::Align::right);
        // The search well reaches 2 px above and below the field.
        p.well (search.x, search.y - 2, search.w, search.h + 4, 3);
        labelRightOf (p, front ("FIND"), "FIND");
        labelRightOf (p, front ("CLEAR"), "CLEAR");
        const auto& list = front ("search list");
        p.well (list.x, list.y, list.w, list.h, 4);
    }
    const auto& folders = skin::folderList;
    // FOLDERS sits on the radios' line, 2 px inside the folder list's left edge.
    label (p, "FOLDERS", folders.x + 2, midY (findRadio));
    p.well (folders.x, folders.y, folders.w, folders.h, 4);

    // One entry per manager button, in the order of skin::managerButtonX; an entry with two
    // strings is drawn as two lines.
    const std::vector<std::vector<std::string>> names {
        { "SELECT", "ALL" }, { "UNSELECT", "ALL" }, { "LOAD" }, { "SAVE" }, { "SAVE", "AS" }, { "SAVE IN", "FAVORITES" },
        { "COPY" }, { "CUT" }, { "PASTE" }, { "NEW" }, { "DELETE" }, { "RENAME" }, { "COPY", "FOLDER" },
        { "RENAME", "FOLDER" }, { "NEW", "FOLDER" }, { "DELETE", "FOLDER" }, { "REFRESH" }
    };
    // Each line is centred 10 px right of the button's x. The first line is 27 below
    // managerButtonY and each further line is 9 lower.
    for (std::size_t i = 0; i < skin::managerButtonX.size(); ++i)
        for (std::size_t line = 0; line < names[i].size(); ++line)
            label (p, names[i][line], skin::managerButtonX[i] + 10, skin::managerButtonY + 27 + 9 * double (line),
                   P::Align::centre, palette::dimText, 7.5);
}

void backScreen (P& p)
{
    cairo_t* c = p.cr();
    // The card behind the version line (the readout's text is dark).
    const auto& readout = front ("version readout");
    // The card spans from y 18 to 12 below the readout's bottom and reaches 14 past each side of
    // it.
    p.fillBox (readout.x - 14, 18, readout.w + 28, readout.y + readout.h + 12 - 18, 8, palette::light);
    logo (p, readout.x + readout.w / 2, 52, 34, palette::lightText, rgb (120, 134, 0));
    p.text ("STEREO FIELD MOTION  ·  VST 2.4 / VST3", readout.x + readout.w / 2, 84, 8, rgb (90, 92, 84),
            P::Align::centre, true, 1.0);

    p.text ("KELVOR", 40, 44, 22, palette::text, P::Align::left, true, 2.5);
    const char* credits[] = {
        "A stereo-field effect: a pan position held between two limits,",
        "quantized, springing back to rest or swept by a lazy modulator,",
        "with a Doppler stage, volume, bypass and level meters.",
        "",
        "Design and programming: the KELVOR team.",
        "Graphics: the KELVOR team.",
        "Built with cairo, libpng, zlib, FreeType, fontconfig and JUCE.",
    };
    // Credit lines are 17 apart from y 80; the empty string leaves a blank line.
    double y = 80;
    for (const char* line : credits)
    {
        p.text (line, 40, y, 10.5, palette::dimText);
        y += 17;
    }

    p.section (30, 282, 400, 190, "SETTINGS");
    const char* switches[] = { "Computer Keyboard switch", "MIDI Preset switch", "MIDI Bank switch",
                               "External MIDI Capture switch" };
    const char* texts[] = { "Computer keyboard selects presets", "MIDI program change selects presets",
                            "MIDI bank select selects folders", "External MIDI capture mode" };
    for (int i = 0; i < 4; ++i)
    {
        const auto& s = front (switches[i]);
        // Each description starts 28 right of its switch, at the switch's middle.
        p.text (texts[i], s.x + 28, midY (s), 10.5, palette::text);
    }
    const auto& size = front ("screen-size menu");
    label (p, "SIZE", size.x - 8, midY (size), P::Align::right);
    menuWell (p, size);

    p.section (470, 150, 610, 230, "HANDS ON");
    const char* tips[][2] = {
        { "Up / Down", "previous / next preset" },
        { "Left / Right", "one column of presets back / on" },
        { "Page Up / Page Down", "previous / next folder" },
        { "Drag a knob", "up and down; hold Shift for fine steps" },
        { "Control-click", "back to the default value" },
        { "Right-click", "value and MIDI learn menu of a control" },
        { "Wheel", "over a control steps its value" },
    };
    // Tips form two columns, the key in bold at x 490 and its effect at 660, 26 apart from y 182.
    double ty = 182;
    for (const auto& tip : tips)
    {
        p.text (tip[0], 490, ty, 10.5, palette::text, P::Align::left, true);
        p.text (tip[1], 660, ty, 10.5, palette::dimText);
        ty += 26;
    }

    // Clears any path left pending before the final line of text.
    cairo_new_path (c);
    p.text ("Click anywhere to return", 1080, 470, 9, palette::faintText, P::Align::right, false);
}
} // namespace

bool drawBackground (int id100, int scaleIndex, gui::Bitmap& out)
{
    // Ids outside the front to find range return false and leave out untouched. Any in-range id
    // not matched by the first three cases draws the manager in find mode.
    if (id100 < skin::id::frontBackground || id100 > skin::id::findBackground)
        return false;
    Painter p (out, skin::scaleFactor (scaleIndex));
    // The brushed panel goes under every screen; each screen function only paints over it.
    panelBase (p);
    switch (id100)
    {
        case skin::id::frontBackground: frontScreen (p); break;
        case skin::id::backBackground: backScreen (p); break;
        case skin::id::managerBackground: managerScreen (p, false); break;
        default: managerScreen (p, true); break;
    }
    return true;
}
} // namespace skingen
