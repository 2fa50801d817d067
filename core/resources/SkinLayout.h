#pragma once
// The editor's skin and layout in numbers: bitmap ids and sizes, the scaling
// rule, fonts, colours, and the position of every control on the three
// screens at 100 %. Read by the skin generator (to draw the bitmaps and put
// the labels where the controls are) and by the editor (to build the screens).
// Header only; everything is constexpr.

#include <array>
#include <cstdint>
#include <string_view>

namespace skin
{
// ---------------------------------------------------------------- scaling

inline constexpr int scaleCount = 3;

/// 1.0, 1.5 or 2.0 for scale index 0, 1, 2.
constexpr float scaleFactor (int scaleIndex) noexcept
{
    return scaleIndex == 2 ? 2.0f : scaleIndex == 1 ? 1.5f : 1.0f;
}

/// A layout number's correction at 150 % and at 200 % (0 at 100 %).
struct Correction
{
    int at150 = 0;
    int at200 = 0;
    constexpr int at (int scaleIndex) const noexcept { return scaleIndex == 1 ? at150 : scaleIndex == 2 ? at200 : 0; }
};

/// The scaling rule S(v): v at 100 %, else trunc(v·f) in single precision plus the correction.
constexpr int scaled (int v, int scaleIndex, Correction c = {}) noexcept
{
    if (scaleIndex <= 0 || scaleIndex >= scaleCount)
        return v;
    return int (float (v) * scaleFactor (scaleIndex)) + c.at (scaleIndex);
}

/// trunc(v·f) without a correction (the rule some sizes use).
constexpr int truncScaled (float v, int scaleIndex) noexcept
{
    return int (v * scaleFactor (scaleIndex));
}

/// The resource id of a bitmap at a scale: id at 100 % + 1000 × scale index.
constexpr int bitmapId (int id100, int scaleIndex) noexcept
{
    return id100 + 1000 * scaleIndex;
}

/// Stored pixel size of a 100 % length at a scale: rounded to whole pixels, halves up.
constexpr int storedPixels (int v100, int scaleIndex) noexcept
{
    return int (float (v100) * scaleFactor (scaleIndex) + 0.5f);
}

// ---------------------------------------------------------------- bitmaps

namespace id
{
    inline constexpr int frontBackground = 10000;
    inline constexpr int backBackground = 10001;
    inline constexpr int managerBackground = 10002;
    inline constexpr int findBackground = 10003;
    inline constexpr int led = 10040;
    inline constexpr int ledRed = 10041;
    inline constexpr int ledBlue = 10042;
    inline constexpr int ledAmber = 10043;
    inline constexpr int ledSmallDark = 10044;
    inline constexpr int ledSmallLit = 10045;
    inline constexpr int arrowLeft = 10050;
    inline constexpr int arrowRight = 10051;
    inline constexpr int editModified = 10053;
    inline constexpr int editUnmodified = 10054;
    inline constexpr int editInitial = 10055;
    inline constexpr int orig = 10056;
    inline constexpr int help = 10057;
    inline constexpr int bypass = 10058;
    inline constexpr int manager = 10059;
    inline constexpr int starSwitch = 10060;
    inline constexpr int starDim = 10061;
    inline constexpr int starLit = 10062;
    inline constexpr int searchField = 10063;
    inline constexpr int meterBar = 10072;
    inline constexpr int ball = 10073;
    inline constexpr int ghostBall = 10074;
    inline constexpr int greenRamp = 10075;
    inline constexpr int switchRing = 10076;
    inline constexpr int knobBody = 10080;
    inline constexpr int ringThickFromStart = 10081;
    inline constexpr int ringThickFromCentre = 10082;
    inline constexpr int knobBodyGreen = 10083;
    inline constexpr int ringThinFromStart = 10084;
    inline constexpr int ringThinFromCentre = 10085;
    inline constexpr int resetLeftActive = 10090;
    inline constexpr int resetLeftInactive = 10091;
    inline constexpr int resetCentreActive = 10092;
    inline constexpr int resetCentreInactive = 10093;
    inline constexpr int resetRightActive = 10094;
    inline constexpr int resetRightInactive = 10095;
} // namespace id

enum class BitmapLayout
{
    single,    ///< one image
    twoState,  ///< two images of half the height: upper for 0, lower for 1
    filmStrip  ///< `frames` images of equal height stacked vertically
};

struct BitmapSpec
{
    int id;       ///< at 100 %
    int width;    ///< at 100 %
    int height;   ///< at 100 % (a whole strip or both states)
    BitmapLayout layout;
    int frames;   ///< 1, 2 for two-state, the frame count of a strip
    std::string_view role;

    /// Size of one frame (one state, one strip frame) at 100 %.
    constexpr int frameHeight() const noexcept { return height / frames; }
    /// Stored width and height at a scale: each frame is rounded, then stacked.
    constexpr int widthAt (int scaleIndex) const noexcept { return storedPixels (width, scaleIndex); }
    constexpr int heightAt (int scaleIndex) const noexcept
    {
        return layout == BitmapLayout::single ? storedPixels (height, scaleIndex)
                                              : storedPixels (frameHeight(), scaleIndex) * frames;
    }
};

inline constexpr int knobFrames = 137;
inline constexpr int ballFrames = 70;
/// The ball turns through frames 0..68; the strip's last frame is never shown.
inline constexpr int ballAnimatedFrames = 69;

inline constexpr std::array<BitmapSpec, 40> bitmaps { {
    { id::frontBackground, 1100, 489, BitmapLayout::single, 1, "front screen background" },
    { id::backBackground, 1100, 489, BitmapLayout::single, 1, "back screen background" },
    { id::managerBackground, 1100, 489, BitmapLayout::single, 1, "manager screen background, preset list mode" },
    { id::findBackground, 1100, 489, BitmapLayout::single, 1, "manager screen background, find mode" },
    { id::led, 20, 40, BitmapLayout::twoState, 2, "LED (dark, lit)" },
    { id::ledRed, 20, 40, BitmapLayout::twoState, 2, "LED variant, red" },
    { id::ledBlue, 20, 40, BitmapLayout::twoState, 2, "LED variant, blue" },
    { id::ledAmber, 20, 40, BitmapLayout::twoState, 2, "LED variant, amber" },
    { id::ledSmallDark, 20, 20, BitmapLayout::single, 1, "LED variant, dark" },
    { id::ledSmallLit, 20, 20, BitmapLayout::single, 1, "LED variant, lit" },
    { id::arrowLeft, 16, 24, BitmapLayout::twoState, 2, "left-pointing menu arrow" },
    { id::arrowRight, 16, 24, BitmapLayout::twoState, 2, "right-pointing menu arrow" },
    { id::editModified, 62, 60, BitmapLayout::twoState, 2, "EDIT, preset modified (both lit)" },
    { id::editUnmodified, 62, 60, BitmapLayout::twoState, 2, "EDIT, preset not modified (both dim)" },
    { id::editInitial, 62, 60, BitmapLayout::twoState, 2, "EDIT as created (dim, lit)" },
    { id::orig, 70, 60, BitmapLayout::twoState, 2, "ORIG (dim, lit)" },
    { id::help, 60, 60, BitmapLayout::twoState, 2, "HELP (dim, lit)" },
    { id::bypass, 70, 60, BitmapLayout::twoState, 2, "BYPASS (dim, lit)" },
    { id::manager, 70, 60, BitmapLayout::twoState, 2, "MANAGER click area (transparent)" },
    { id::starSwitch, 16, 36, BitmapLayout::twoState, 2, "starred-only switch (dim star, lit star)" },
    { id::starDim, 16, 18, BitmapLayout::single, 1, "dim star" },
    { id::starLit, 16, 18, BitmapLayout::single, 1, "lit star" },
    { id::searchField, 240, 13, BitmapLayout::single, 1, "search field background (transparent)" },
    { id::meterBar, 7, 54, BitmapLayout::single, 1, "level meter bar" },
    { id::ball, 96, 6720, BitmapLayout::filmStrip, ballFrames, "rotating ball" },
    { id::ghostBall, 96, 96, BitmapLayout::single, 1, "ghost ball (translucent)" },
    { id::greenRamp, 1, 256, BitmapLayout::single, 1, "translucent green ramp" },
    { id::switchRing, 20, 40, BitmapLayout::twoState, 2, "switch ring (ring, ring with dot)" },
    { id::knobBody, 47, 6439, BitmapLayout::filmStrip, knobFrames, "black knob body with pointer" },
    { id::ringThickFromStart, 47, 6439, BitmapLayout::filmStrip, knobFrames, "thick ring from the start" },
    { id::ringThickFromCentre, 47, 6439, BitmapLayout::filmStrip, knobFrames, "thick ring from the top centre" },
    { id::knobBodyGreen, 47, 6439, BitmapLayout::filmStrip, knobFrames, "flat green knob body with notch" },
    { id::ringThinFromStart, 47, 6439, BitmapLayout::filmStrip, knobFrames, "thin ring from the start" },
    { id::ringThinFromCentre, 47, 6439, BitmapLayout::filmStrip, knobFrames, "thin ring from the top centre" },
    { id::resetLeftActive, 32, 64, BitmapLayout::twoState, 2, "reset to left, active" },
    { id::resetLeftInactive, 32, 64, BitmapLayout::twoState, 2, "reset to left, inactive" },
    { id::resetCentreActive, 32, 64, BitmapLayout::twoState, 2, "reset to centre, active" },
    { id::resetCentreInactive, 32, 64, BitmapLayout::twoState, 2, "reset to centre, inactive" },
    { id::resetRightActive, 32, 64, BitmapLayout::twoState, 2, "reset to right, active" },
    { id::resetRightInactive, 32, 64, BitmapLayout::twoState, 2, "reset to right, inactive" },
} };

/// The table entry of a 100 % id, or null.
constexpr const BitmapSpec* findBitmap (int id100) noexcept
{
    for (const auto& b : bitmaps)
        if (b.id == id100)
            return &b;
    return nullptr;
}

// ---------------------------------------------------------------- knobs

struct KnobKind
{
    int body;
    int ring;
    bool greenLabel;
};

inline constexpr std::array<KnobKind, 4> knobKinds { {
    { id::knobBody, id::ringThickFromStart, false },
    { id::knobBody, id::ringThickFromCentre, false },
    { id::knobBodyGreen, id::ringThinFromStart, true },
    { id::knobBodyGreen, id::ringThinFromCentre, true },
} };

/// Knob label line height and overlap with the image, by scale index.
inline constexpr std::array<int, scaleCount> knobLabelHeight { 10, 13, 17 };
inline constexpr std::array<int, scaleCount> knobLabelOverlap { 2, 6, 8 };
/// Extra height of a knob control below its image, before scaling: trunc(24·f).
inline constexpr int knobLabelArea = 24;

// ---------------------------------------------------------------- fonts and colours

inline constexpr std::string_view fontFamily = "Arial";
inline constexpr std::array<int, scaleCount> standardFontSize { 11, 14, 18 };
inline constexpr std::array<int, scaleCount> readoutFontSize { 12, 14, 18 };

struct Rgba
{
    std::uint8_t r, g, b, a;
};

namespace colour
{
    inline constexpr Rgba green { 176, 195, 0, 255 };
    inline constexpr Rgba translucentGreen { 176, 195, 0, 63 };
    inline constexpr Rgba grey { 134, 134, 134, 255 };
    inline constexpr Rgba dark { 33, 32, 31, 255 };
    inline constexpr Rgba searchText { 146, 146, 146, 255 };
    // preset browser lists
    inline constexpr Rgba listCurrentText { 208, 208, 208, 255 };
    inline constexpr Rgba listText { 146, 146, 146, 255 };
    inline constexpr Rgba listCurrentRow { 174, 195, 0, 63 };
    inline constexpr Rgba listMarkedRow { 174, 195, 0, 31 };
    inline constexpr Rgba listThumb { 174, 195, 0, 127 };
} // namespace colour

// ---------------------------------------------------------------- control geometry

/// Option menu arrow zone width: trunc(20·f).
inline constexpr int menuArrowZone = 20;
/// Pan display: ball size trunc(96·f), travel margin by scale index.
inline constexpr int panHandle = 96;
inline constexpr std::array<int, scaleCount> panMargin { 3, 2, 4 };
/// Tool-tip delay of the frame.
inline constexpr int tooltipDelayMs = 100;
/// Editor rectangle at 100 % (scaled with S).
inline constexpr int editorWidth = 1100;
inline constexpr int editorHeight = 489;

// ---------------------------------------------------------------- preset browser lists

/// The geometry of the manager screen's folder, preset and result lists, by
/// scale index. Positions are relative to the list's rectangle.
namespace list
{
    inline constexpr int columns = 4;
    inline constexpr int folderRows = 18;
    inline constexpr int presetRows = 17;
    inline constexpr int resultRows = 15;
    inline constexpr std::array<int, scaleCount> rowHeight { 16, 24, 32 };
    inline constexpr std::array<int, scaleCount> folderTextOffset { 1, 1, 0 };
    inline constexpr std::array<int, scaleCount> textOffset { 1, 1, 1 };
    /// Text starts this far right of a row's or column's left edge.
    inline constexpr int textIndent = 3;
    /// The folder list's scroll column at its right, and its thumb (one row high).
    inline constexpr std::array<int, scaleCount> scrollColumn { 12, 20, 27 };
    inline constexpr std::array<int, scaleCount> scrollColumnThumb { 9, 13, 19 };
    /// The preset and result lists' scroll strip at their bottom, and its thumb.
    inline constexpr std::array<int, scaleCount> scrollStrip { 8, 14, 16 };
    inline constexpr std::array<int, scaleCount> scrollStripThumb { 20, 30, 40 };
    inline constexpr std::array<std::array<int, columns>, scaleCount> columnX { {
        { 0, 198, 395, 593 }, { 0, 296, 592, 888 }, { 0, 396, 791, 1186 } } };
    inline constexpr std::array<std::array<int, columns>, scaleCount> columnWidth { {
        { 196, 196, 196, 199 }, { 294, 295, 295, 295 }, { 394, 393, 393, 394 } } };
    /// The star at the right end of a preset's cell: a click in the last
    /// `starZone` pixels of a column toggles it; the icon starts 3 px into the
    /// zone and `starRaise` above the row.
    inline constexpr std::array<int, scaleCount> starZone { 24, 36, 48 };
    inline constexpr std::array<int, scaleCount> starRaise { 1, 1, 2 };
    inline constexpr int starIndent = 3;
} // namespace list

// ---------------------------------------------------------------- screens

enum class Kind
{
    presetMenu,     ///< option menu, preset mode
    folderMenu,     ///< option menu, folder mode
    plainMenu,      ///< option menu, centred, no arrow zones
    parameterMenu,  ///< option menu with arrow zones, entries from the parameter's names
    button,         ///< momentary bitmap button
    area,           ///< invisible momentary button
    switchControl,  ///< two-state switch
    radio,          ///< radio button
    knob,
    controlMenu,    ///< the settings button
    meter,
    panDisplay,
    lfoDisplay,
    readout,
    textEdit,
    presetList,
    findList,
    folderList
};

inline constexpr int tagNone = 9999;
inline constexpr int tagEcsMenu = 9998;

/// One control of a screen at 100 %. For knobs x is the centre line (where the
/// image starts) and labelWidth the extra label width; for bitmap controls the
/// size comes from the bitmap (w and h are 0).
struct ControlSpec
{
    std::string_view name;
    Kind kind;
    int x, y, w, h;
    int bitmap;       ///< 100 % id, 0 for none
    int knobKind;     ///< knobs only
    int tag;
    Correction dx, dy, dw, dh;
    Correction labelShift; ///< knobs only
    std::string_view label;  ///< knob label, or a text's initial value
    int labelWidth;   ///< knobs only
    std::string_view tooltip; ///< "" for the parameter's own tool-tip, or none where noted
    std::string_view detail;  ///< second tool-tip part (radio buttons)
};

namespace detail
{
    constexpr ControlSpec menu (std::string_view n, Kind k, int x, int y, int w, int h, int tag, Correction dy,
                                std::string_view tip)
    {
        return { n, k, x, y, w, h, 0, 0, tag, {}, dy, {}, {}, {}, {}, 0, tip, {} };
    }
    constexpr ControlSpec bitmapControl (std::string_view n, Kind k, int x, int y, int bitmap, int tag,
                                         std::string_view tip, Correction dy = {}, std::string_view detailText = {})
    {
        return { n, k, x, y, 0, 0, bitmap, 0, tag, {}, dy, {}, {}, {}, {}, 0, tip, detailText };
    }
    constexpr ControlSpec box (std::string_view n, Kind k, int x, int y, int w, int h, int bitmap, int tag,
                               std::string_view tip, Correction dx = {}, Correction dy = {}, Correction dw = {},
                               Correction dh = {})
    {
        return { n, k, x, y, w, h, bitmap, 0, tag, dx, dy, dw, dh, {}, {}, 0, tip, {} };
    }
    constexpr ControlSpec knob (std::string_view n, int x, int y, int kind, int tag, std::string_view label,
                                int labelWidth, Correction dx, Correction dy, Correction shift)
    {
        return { n, Kind::knob, x, y, 0, 0, 0, kind, tag, dx, dy, {}, {}, shift, label, labelWidth, {}, {} };
    }
} // namespace detail

/// Front screen, in the order the controls are added; rows 0..15 are shared with the manager screen.
inline constexpr int sharedFrontRows = 16;
inline constexpr std::array<ControlSpec, 36> frontScreen { {
    detail::menu ("preset menu", Kind::presetMenu, 96, 37, 213, 22, tagNone, { 1, 0 }, "Preset Menu"),
    detail::menu ("folder menu", Kind::folderMenu, 96, 69, 213, 22, tagNone, { 1, 0 }, "Folder Menu"),
    detail::bitmapControl ("EDIT", Kind::button, 329, 34, id::editInitial, tagNone, "Edited Preset"),
    detail::bitmapControl ("ORIG", Kind::button, 326, 61, id::orig, tagNone, "Original Preset"),
    detail::bitmapControl ("HELP", Kind::button, 416, 33, id::help, tagNone, "Open Help"),
    detail::menu ("ECS menu", Kind::plainMenu, 418, 70, 52, 20, tagEcsMenu, {}, "ECS Menu"),
    detail::bitmapControl ("BYPASS", Kind::switchControl, 505, 32, id::bypass, 2, ""),
    detail::bitmapControl ("MANAGER", Kind::button, 505, 64, id::manager, tagNone, "Show Manager Screen"),
    detail::knob ("Volume", 665, 35, 0, 1, "Volume", 16, { 4, 9 }, { 7, 10 }, { -4, -11 }),
    detail::box ("back-screen area", Kind::area, 720, 18, 180, 88, 0, tagNone, "Show Back Screen"),
    detail::box ("web-site area", Kind::area, 918, 41, 135, 60, 0, tagNone, "Goto Tolvane Website"),
    detail::box ("settings button", Kind::controlMenu, 1052, 20, 26, 26, 0, tagNone, "Control Menu"),
    detail::bitmapControl ("input meter left", Kind::meter, 596, 30, id::meterBar, tagNone, "Left Input Level"),
    detail::bitmapControl ("input meter right", Kind::meter, 603, 30, id::meterBar, tagNone, "Right Input Level"),
    detail::bitmapControl ("output meter left", Kind::meter, 624, 30, id::meterBar, tagNone, "Left Output Level"),
    detail::bitmapControl ("output meter right", Kind::meter, 631, 30, id::meterBar, tagNone, "Right Output Level"),
    detail::knob ("Speed", 979, 158, 2, 12, "Speed", 16, { 5, 9 }, {}, { -5, -8 }),
    detail::knob ("Phase", 979, 379, 2, 13, "Phase", 16, { 5, 9 }, {}, { -5, -8 }),
    detail::bitmapControl ("Lazy Mode switch", Kind::switchControl, 1028, 133, id::switchRing, 9, "", { 1, 0 }),
    detail::bitmapControl ("Tempo Sync switch", Kind::switchControl, 960, 133, id::switchRing, 14, "", { 1, 0 }),
    detail::bitmapControl ("Lock Left/Right switch", Kind::switchControl, 798, 427, id::switchRing, 10, ""),
    detail::bitmapControl ("Const Time switch", Kind::switchControl, 1028, 225, id::switchRing, 11, ""),
    detail::bitmapControl ("reset to left", Kind::button, 196, 130, id::resetLeftActive, tagNone, "Reset Disrupt to Left"),
    detail::bitmapControl ("reset to centre", Kind::button, 539, 130, id::resetCentreActive, tagNone,
                           "Reset Disrupt to Center"),
    detail::bitmapControl ("reset to right", Kind::button, 880, 130, id::resetRightActive, tagNone,
                           "Reset Disrupt to Right"),
    detail::bitmapControl ("reset limits", Kind::button, 871, 427, id::switchRing, tagNone, "Reset Disrupt Left/Right"),
    detail::menu ("Spring Back Time menu", Kind::parameterMenu, 58, 143, 85, 16, 7, {}, ""),
    detail::menu ("Spring Back Destination menu", Kind::parameterMenu, 58, 189, 85, 16, 8, {}, ""),
    detail::menu ("Spring Back Quantization menu", Kind::parameterMenu, 58, 236, 85, 16, 6, {}, ""),
    detail::menu ("Lazy Mode menu", Kind::parameterMenu, 958, 248, 85, 16, 15, {}, ""),
    detail::menu ("Trigger menu", Kind::parameterMenu, 958, 286, 85, 16, 16, { -1, -1 }, ""),
    detail::box ("pan display", Kind::panDisplay, 163, 234, 777, 112, id::ball, 3, ""),
    detail::box ("LFO display", Kind::lfoDisplay, 982, 329, 41, 41, 0, tagNone, "Lazy LFO Display"),
    detail::bitmapControl ("Doppler switch", Kind::switchControl, 125, 291, id::switchRing, 17, ""),
    detail::knob ("Doppler Amount", 77, 313, 2, 18, "Amount", 16, { 5, 9 }, {}, { -5, -8 }),
    detail::knob ("Volume Decline", 77, 379, 2, 19, "Volume Decline", 40, { 10, 19 }, {}, { -8, -18 }),
} };

/// Entries of the plain menus.
inline constexpr std::array<std::string_view, 3> ecsMenuEntries { "Load ECS", "Save ECS", "Clear All MIDI" };
inline constexpr std::array<std::string_view, 3> screenSizeEntries { "100% Screen Size", "150% Screen Size",
                                                                      "200% Screen Size" };

/// The 17 manager buttons: x positions (y is managerButtonY) and tool-tips.
inline constexpr int managerButtonY = 434;
inline constexpr std::array<int, 17> managerButtonX { 78, 168, 247, 285, 329, 386, 464, 516, 572,
                                                      653, 713, 773, 849, 896, 938, 980, 1032 };
inline constexpr std::array<std::string_view, 17> managerButtonNames {
    "Select All", "Un-Select All ", "Load Presets", "Save Presets", "Save Presets As", "Save Presets In Favorites",
    "Copy Presets", "Cut Presets", "Paste Presets", "New Presets", "Delete Presets", "Rename Presets",
    "Copy Folder", "Rename Folder", "New Folder", "Delete Folder", "Refresh Preset/Folders"
};

/// The layout entry of manager button i (0 … 16): an LED button whose tool-tip is its name.
constexpr ControlSpec managerButton (std::size_t i)
{
    return detail::bitmapControl (managerButtonNames[i], Kind::button, managerButtonX[i], managerButtonY, id::led, tagNone,
                                  managerButtonNames[i]);
}

/// Manager screen's own controls in the order they are created (the 17 buttons are managerButtonX).
inline constexpr std::array<ControlSpec, 9> managerScreen { {
    detail::bitmapControl ("preset-list mode radio", Kind::radio, 148, 115, id::led, tagNone, "Selected Preset Screen", {},
                           "Select Preset Manager Screen"),
    detail::bitmapControl ("find mode radio", Kind::radio, 433, 115, id::led, tagNone, "Selected Preset Screen", {},
                           "Select Find Preset Screen"),
    detail::bitmapControl ("starred-only switch", Kind::switchControl, 175, 116, id::starSwitch, tagNone,
                           "Show Starred Presets"),
    detail::bitmapControl ("date-order switch", Kind::switchControl, 290, 116, id::led, tagNone, "Preset Date Ordering"),
    detail::box ("preset list", Kind::presetList, 37, 143, 790, 285, 0, tagNone, "Preset Manager Display", { 1, -1 },
                 { 1, 1 }, { 4, 8 }, { 0, -2 }),
    { "search field", Kind::textEdit, 119, 150, 291, 14, id::searchField, 0, tagNone, {}, {}, {}, {}, {}, "Search", 0,
      "Preset To Search For", {} },
    detail::bitmapControl ("FIND", Kind::button, 452, 147, id::led, tagNone, "Search For Preset"),
    detail::bitmapControl ("CLEAR", Kind::button, 532, 147, id::led, tagNone, "Clear Search"),
    detail::box ("search list", Kind::findList, 37, 170, 790, 258, 0, tagNone, "Find Manager Display", { 1, -1 }, { 1, 1 },
                 { 4, 8 }, { 0, -2 }),
} };

inline constexpr ControlSpec folderList =
    detail::box ("folder list", Kind::folderList, 853, 143, 194, 288, 0, tagNone, "Bank Manager Display", { 2, 1 },
                 { 1, 1 }, {}, { -1, -1 });

/// Back screen, in the order the controls are added. The full-frame area takes the background's size.
inline constexpr std::array<ControlSpec, 7> backScreen { {
    detail::box ("full-frame area", Kind::area, 0, 0, 0, 0, id::backBackground, tagNone, "Show Front Screen"),
    detail::box ("version readout", Kind::readout, 713, 98, 312, 12, 0, tagNone, "Version Readout"),
    detail::bitmapControl ("Computer Keyboard switch", Kind::switchControl, 109, 314, id::led, tagNone,
                           "Preset Keyboard Control On/Off"),
    detail::bitmapControl ("MIDI Preset switch", Kind::switchControl, 109, 344, id::led, tagNone, "MIDI Preset On/Off"),
    detail::bitmapControl ("MIDI Bank switch", Kind::switchControl, 109, 374, id::led, tagNone, "MIDI Bank On/Off"),
    detail::bitmapControl ("External MIDI Capture switch", Kind::switchControl, 109, 404, id::led, tagNone,
                           "External MIDI Capture Mode On/Off"),
    detail::menu ("screen-size menu", Kind::plainMenu, 131, 432, 178, 16, tagNone, {}, "Select Screen Size"),
} };

// ---------------------------------------------------------------- rectangles

struct Box
{
    int x, y, w, h;
};

/// A knob's control rectangle: image of ring width W and frame height H, a
/// label area of trunc(24·f) below and a label width D = trunc(d·f) centred on
/// the image.
constexpr Box knobBox (const ControlSpec& k, int scaleIndex, int ringWidth, int frameHeight) noexcept
{
    const int d = truncScaled (float (k.labelWidth), scaleIndex);
    const int l = truncScaled (float (knobLabelArea), scaleIndex);
    return { scaled (k.x, scaleIndex, k.dx) - d / 2, scaled (k.y, scaleIndex, k.dy), ringWidth + d, frameHeight + l };
}

/// An option menu's rectangle: x and h are trunc(v·f); y and w take their corrections.
constexpr Box menuBox (const ControlSpec& m, int scaleIndex) noexcept
{
    return { truncScaled (float (m.x), scaleIndex), scaled (m.y, scaleIndex, m.dy), scaled (m.w, scaleIndex, m.dw),
             truncScaled (float (m.h), scaleIndex) };
}

/// Any other control with a size of its own: S() of each number with its correction.
constexpr Box plainBox (const ControlSpec& c, int scaleIndex) noexcept
{
    return { scaled (c.x, scaleIndex, c.dx), scaled (c.y, scaleIndex, c.dy), scaled (c.w, scaleIndex, c.dw),
             scaled (c.h, scaleIndex, c.dh) };
}

/// A bitmap control's rectangle: S(x), S(y), the bitmap's width and half its
/// height (two-state) or its height (single) at that scale.
constexpr Box bitmapBox (const ControlSpec& c, int scaleIndex) noexcept
{
    const BitmapSpec* b = findBitmap (c.bitmap);
    if (b == nullptr) return { scaled (c.x, scaleIndex, c.dx), scaled (c.y, scaleIndex, c.dy), 0, 0 };
    const int h = b->layout == BitmapLayout::single ? b->heightAt (scaleIndex) : b->heightAt (scaleIndex) / b->frames;
    return { scaled (c.x, scaleIndex, c.dx), scaled (c.y, scaleIndex, c.dy), b->widthAt (scaleIndex), h };
}

// Checks of the tables against the numbers they must produce.
static_assert (findBitmap (id::frontBackground)->heightAt (1) == 734);
static_assert (findBitmap (id::frontBackground)->widthAt (2) == 2200);
static_assert (scaled (editorHeight, 1) == 733);
static_assert (findBitmap (id::knobBody)->heightAt (0) == 6439);
static_assert (findBitmap (id::ball)->heightAt (0) == 6720);
static_assert (knobBox (frontScreen[8], 0, 47, 47).x == 657 && knobBox (frontScreen[8], 0, 47, 47).w == 63
               && knobBox (frontScreen[8], 0, 47, 47).h == 71);
} // namespace skin
