/*
 * Builds the gallery's controls page: a plain-coloured background the size of the front background
 * at the chosen scale, with captioned groups of film-strip knobs, switches, momentary buttons, an
 * option menu with a submenu, a text edit and loose skin bitmaps. Every position is an unscaled
 * coordinate multiplied by the scale's factor. Each view is made through add, which moves
 * ownership into the page's views list and returns a raw pointer for further setup, valid while
 * the page holds it. The controls report to the listener passed in, and pageFromName maps a page's
 * name to its Page value.
 */
#include "Pages.h"

#include "core/resources/SkinLayout.h"
#include "core/resources/SkinResources.h"
#include "gui/AnimKnob.h"
#include "gui/Buttons.h"
#include "gui/DrawContext.h"
#include "gui/OptionMenu.h"
#include "gui/TextEdit.h"
#include "gui/TextStyle.h"

#include <algorithm>

namespace gallery
{
namespace
{
using namespace gui;

// Copies the skin colour channel by channel into a gui Color.
Color toColor (skin::Rgba c) { return { c.r, c.g, c.b, c.a }; }

/// Text in a rectangle.
struct Label : View
{
    std::string text;
    TextStyle style;
    Label (Rect r, std::string t, TextStyle s) : View (r), text (std::move (t)), style (std::move (s)) {}
    // Draws through the style, inside the label's own rectangle.
    void draw (DrawContext& dc) override { style.draw (dc, text, getRect()); }
};

/// A bitmap shown as it is (the first frame of a strip).
struct Picture : View
{
    std::shared_ptr<Bitmap> bitmap;
    Picture (Rect r, std::shared_ptr<Bitmap> b) : View (r), bitmap (std::move (b)) {}
    void draw (DrawContext& dc) override
    {
        // A null bitmap draws nothing.
        if (bitmap) dc.drawBitmap (*bitmap, getRect());
    }
};

// Moves the new view into page.views and returns a non-owning pointer, valid while the page keeps
// it.
template <typename T, typename... A>
T* add (PageViews& page, A&&... args)
{
    auto v = std::make_unique<T> (std::forward<A> (args)...);
    T* raw = v.get();
    page.views.push_back (std::move (v));
    return raw;
}
} // namespace

PageViews buildControlsPage (int scaleIndex, ControlListener* l)
{
    const float f = skin::scaleFactor (scaleIndex);
    // Scales a layout coordinate and truncates: with a factor of 1.5, px(13) is 19, not 20.
    auto px = [f] (float v) { return int (v * f); };
    auto bitmap = [scaleIndex] (int id) { return skin::loadBitmap (id, scaleIndex); };
    // standardFontSize is indexed with scaleIndex directly, so scaleIndex must lie in that table's
    // range.
    const auto font = Font::create ("Arial", skin::standardFontSize[std::size_t (scaleIndex)]);

    PageViews page;
    // The page takes its size at this scale from the front background's entry, which must exist;
    // the new bitmap is then cleared to a plain colour instead of showing that image.
    const auto& entry = *skin::findBitmap (skin::id::frontBackground);
    page.background = std::make_shared<Bitmap> (entry.widthAt (scaleIndex), entry.heightAt (scaleIndex));
    {
        DrawContext dc (*page.background);
        dc.clear ({ 30, 31, 34, 255 });
    }
    const TextStyle heading { Font::create ("Arial", double (px (13)), Font::bold), Color { 150, 152, 156, 255 }, Align::left };
    auto caption = [&] (int x, int y, const char* text) {
        add<Label> (page, Rect::fromSize (px (float (x)), px (float (y)), px (260), px (18)), text, heading);
    };

    caption (40, 24, "FILM-STRIP KNOBS");
    const int strips[] = { skin::id::knobBody, skin::id::ringThickFromStart, skin::id::knobBodyGreen, skin::id::ringThinFromCentre };
    for (int k = 0; k < 4; ++k)
    {
        auto strip = bitmap (strips[k]);
        // The knob is one frame tall, the strip's height divided by skin::knobFrames; the four
        // start at 0.2, 0.4, 0.6 and 0.8.
        auto* knob = add<AnimKnob> (page, Rect::fromSize (px (float (44 + 80 * k)), px (56), strip->width(), strip->height() / skin::knobFrames),
                                    l, 1, strip, skin::knobFrames);
        knob->setValue (0.2f + 0.2f * float (k));
        knob->setTooltipText ("A film-strip knob: drag it, or turn the wheel");
    }

    caption (40, 160, "SWITCHES AND BUTTONS");
    const int switches[] = { skin::id::led, skin::id::ledRed, skin::id::ledBlue, skin::id::ledAmber, skin::id::switchRing, skin::id::starSwitch };
    for (int i = 0; i < 6; ++i)
    {
        auto bmp = bitmap (switches[i]);
        // Each bitmap stacks two states, so the view is half its height; even positions start on,
        // odd ones off.
        auto* sw = add<OnOffButton> (page, Rect::fromSize (px (float (44 + 34 * i)), px (192), bmp->width(), bmp->height() / 2), l, 9, bmp);
        sw->setValue (i % 2 == 0 ? 1.0f : 0.0f);
    }
    const int buttons[] = { skin::id::editInitial, skin::id::orig, skin::id::help, skin::id::bypass, skin::id::resetLeftActive,
                            skin::id::resetCentreInactive };
    for (int i = 0; i < 6; ++i)
    {
        auto bmp = bitmap (buttons[i]);
        auto* b = add<KickButton> (page, Rect::fromSize (px (float (44 + 76 * i)), px (230), bmp->width(), bmp->height() / 2), l,
                                   skin::tagNone, bmp);
        b->setTooltipText ("A momentary button");
    }

    caption (560, 24, "OPTION MENU");
    auto* menu = add<OptionMenu> (page, Rect::fromSize (px (560), px (52), px (150), px (20)), l, 7);
    menu->setFont (font);
    menu->setFontColor (toColor (skin::colour::green));
    menu->addEntry ("-GSpring Back Time");
    menu->addEntry ("-");
    for (const char* e : { "Off", "1/16", "1/8", "1/4", "1/2" }) menu->addEntry (e);
    auto more = std::make_shared<OptionMenu>();
    for (const char* e : { "1 Bar", "2 Bars", "-", "-GLonger needs sync", "4 Bars" }) more->addEntry (e);
    menu->addSubMenu ("Bars", more);
    menu->setCurrent (3);
    menu->setTooltipText ("Click, or turn the wheel");
    page.menuToOpen = menu;

    caption (560, 100, "TEXT EDIT");
    auto* edit = add<TextEdit> (page, Rect::fromSize (px (560), px (128), px (220), px (20)), l, 9999, "Click to edit me");
    edit->setFont (font);
    edit->setFontColor (toColor (skin::colour::searchText));
    edit->setBackgroundColor ({ 16, 17, 19, 255 });

    caption (560, 180, "LOOSE BITMAPS");
    const int singles[] = { skin::id::starDim, skin::id::starLit, skin::id::ledSmallDark, skin::id::ledSmallLit, skin::id::arrowLeft,
                            skin::id::arrowRight, skin::id::greenRamp, skin::id::meterBar };
    for (int i = 0; i < 8; ++i)
    {
        auto bmp = bitmap (singles[i]);
        // Tall bitmaps get a rectangle at most px(54) high.
        add<Picture> (page, Rect::fromSize (px (float (564 + 30 * i)), px (210), bmp->width(), std::min (bmp->height(), px (54))), bmp);
    }
    for (int i = 0; i < 2; ++i)
    {
        auto bmp = bitmap (i == 0 ? skin::id::ball : skin::id::ghostBall);
        // Each ball gets a square rectangle of its bitmap's width.
        add<Picture> (page, Rect::fromSize (px (float (564 + 110 * i)), px (280), bmp->width(), bmp->width()), bmp);
    }
    return page;
}

// Exact, case-sensitive match against the five names; with no match, page is left as it was and
// false is returned.
bool pageFromName (const std::string& name, Page& page)
{
    const std::pair<const char*, Page> names[] = { { "controls", Page::controls }, { "front", Page::front }, { "manager", Page::manager },
                                                    { "find", Page::find },
                                                    { "back", Page::back } };
    for (const auto& [n, p] : names)
        if (name == n)
        {
            page = p;
            return true;
        }
    return false;
}
} // namespace gallery
