#include "Pages.h"

#include "core/resources/SkinLayout.h"
#include "core/resources/SkinResources.h"
#include "gui/AnimKnob.h"
#include "gui/Buttons.h"
#include "gui/DrawContext.h"
#include "gui/OptionMenu.h"
#include "gui/TextEdit.h"

#include <cmath>
#include <cstdio>

namespace gallery
{
namespace
{
using namespace gui;

Color toColor (skin::Rgba c) { return { c.r, c.g, c.b, c.a }; }

struct Scale
{
    int index;
    float f;
    std::shared_ptr<const Font> font;
    std::shared_ptr<Bitmap> bitmap (int id100) const { return skin::loadBitmap (id100, index); }
    int px (float v) const { return int (v * f); }
};

Rect toRect (skin::Box b) { return Rect::fromSize (b.x, b.y, b.w, b.h); }

/// Text in a rectangle.
struct Label : View
{
    std::string text;
    std::shared_ptr<const Font> font;
    Color colour;
    Align align;
    Label (Rect r, std::string t, std::shared_ptr<const Font> f, Color c, Align a = Align::center)
        : View (r), text (std::move (t)), font (std::move (f)), colour (c), align (a) {}
    void draw (DrawContext& dc) override
    {
        dc.setFont (font);
        dc.setFontColor (colour);
        dc.drawString (text, getRect(), align);
    }
};

/// A knob: ring strip under body strip, both film-strip knobs on one value.
struct Knob : AnimKnob
{
    std::shared_ptr<Bitmap> body;
    std::string label;
    std::shared_ptr<const Font> font;
    Color labelColour;
    int labelHeight, overlap, extra;
    Knob (Rect r, ControlListener* l, int tag, std::shared_ptr<Bitmap> ring, std::shared_ptr<Bitmap> bodyStrip,
          std::string text, const Scale& s, bool green, int labelExtra)
        : AnimKnob (r, l, tag, std::move (ring), skin::knobFrames), body (std::move (bodyStrip)), label (std::move (text)),
          font (s.font), labelColour (toColor (green ? skin::colour::green : skin::colour::grey)),
          labelHeight (skin::knobLabelHeight[std::size_t (s.index)]), overlap (skin::knobLabelOverlap[std::size_t (s.index)]),
          extra (labelExtra)
    {
    }
    void draw (DrawContext& dc) override
    {
        const Rect& r = getRect();
        const int a = getFrameHeight();
        const Rect image = Rect::fromSize (r.left + extra / 2, r.top, background->width(), a);
        dc.drawBitmap (*background, image, { 0, frameForValue() * a });
        dc.drawBitmap (*body, image, { 0, frameForValue() * a });
        dc.setFont (font);
        dc.setFontColor (labelColour);
        dc.drawString (label, { r.left, r.top + a - overlap, r.right, r.top + a - overlap + labelHeight });
        char value[32];
        std::snprintf (value, sizeof (value), "%d %%", int (std::lround (getValue() * 100)));
        dc.drawString (value, { r.left, r.top + a + labelHeight - overlap + 1, r.right, r.top + a + 2 * labelHeight - overlap + 1 });
    }
    MouseResult onMouseDown (Point p, Buttons b) override
    {
        if (p.y > getRect().top + getFrameHeight()) return MouseResult::handledNoFurtherEvents;
        return AnimKnob::onMouseDown (p, b);
    }
};

/// An option menu with arrow zones and the skin's text colours.
struct Menu : OptionMenu
{
    enum Mode { plain, arrows, preset, folder } mode;
    std::shared_ptr<Bitmap> left, right;
    Menu (Rect r, ControlListener* l, int tag, Mode m, const Scale& s, Color colour)
        : OptionMenu (r, l, tag), mode (m), left (s.bitmap (skin::id::arrowLeft)), right (s.bitmap (skin::id::arrowRight))
    {
        setFont (s.font);
        setFontColor (colour);
        setTextAlign (m == preset || m == folder ? Align::left : Align::center);
    }
    void draw (DrawContext& dc) override
    {
        const Rect& r = getRect();
        const int w = right->width(), h = right->height() / 2, y = r.top + (r.height() - h) / 2;
        Rect text = r;
        auto arrow = [&] (const Bitmap& b, int x) { dc.drawBitmap (b, Rect::fromSize (x, y, w, h)); };
        if (mode == arrows) { arrow (*left, r.left); arrow (*right, r.right - w); }
        if (mode == preset) { arrow (*left, r.right - 2 * w); arrow (*right, r.right - w); text.left += 6; }
        if (mode == folder) { arrow (*left, r.left); arrow (*right, r.left + w); text.left += 2 * w + 4; }
        dc.setFont (getFont());
        dc.setFontColor (getFontColor());
        dc.drawString (getCurrentText(), text, getTextAlign());
    }
};

/// A level meter: the bar bitmap shown from the bottom up to the level.
struct Meter : Control
{
    using Control::Control;
    bool animated = false;
    void draw (DrawContext& dc) override
    {
        const Rect& r = getRect();
        const int cover = int ((1.0f - getValue()) * float (r.height()));
        dc.drawBitmap (*background, { r.left, r.top + cover, r.right, r.bottom }, { 0, cover });
    }
};

/// The pan display's look: dashed limit lines with their labels, ghost and turning ball.
struct Pan : Control
{
    std::shared_ptr<Bitmap> ghost;
    Scale s;
    int frame = 0;
    float left = 0.18f, right = 0.86f;
    Pan (Rect r, ControlListener* l, std::shared_ptr<Bitmap> ball, std::shared_ptr<Bitmap> ghostBall, const Scale& sc)
        : Control (r, l, 3, std::move (ball)), ghost (std::move (ghostBall)), s (sc) {}
    void draw (DrawContext& dc) override
    {
        const Rect& r = getRect();
        const int hw = s.px (float (skin::panHandle));
        const float travel = float (r.width() - hw - skin::panMargin[std::size_t (s.index)]);
        const int span = (r.width() - hw) / 2;
        const int xl = r.left + hw / 2 + int (left * float (span)), xr = r.left + hw / 2 + span + int (right * float (span));
        dc.setLineWidth (int (2 * s.f + 0.1f));
        dc.setLineStyle (LineStyle::dashed);
        dc.setFrameColor (toColor (skin::colour::green));
        dc.drawLine ({ xl, r.top }, { xl, r.bottom - s.px (16) });
        dc.drawLine ({ xr, r.top }, { xr, r.bottom - s.px (16) });
        dc.setLineStyle (LineStyle::solid);
        dc.setFont (s.font);
        dc.setFontColor (toColor (skin::colour::green));
        char text[32];
        std::snprintf (text, sizeof (text), "L :%d%%", int (100 - 100 * left));
        dc.drawString (text, { xl - s.px (46), r.bottom - s.px (16), xl - s.px (46) + s.px (48), r.bottom }, Align::right);
        std::snprintf (text, sizeof (text), "R : %d%%", int (100 * right));
        dc.drawString (text, { xr - s.px (2), r.bottom - s.px (16), xr - s.px (2) + s.px (48), r.bottom }, Align::left);
        dc.drawBitmap (*ghost, Rect::fromSize (r.left + int (0.62f * travel), r.top, ghost->width(), hw));
        dc.drawBitmap (*background, Rect::fromSize (r.left + int (getValue() * travel), r.top, hw, hw), { 0, hw * frame });
    }
    MouseResult onMouseDown (Point p, Buttons) override
    {
        onMouseMoved (p, mouse::left);
        return MouseResult::handled;
    }
    MouseResult onMouseMoved (Point p, Buttons b) override
    {
        if (! (b & mouse::left)) return MouseResult::notHandled;
        const int hw = s.px (float (skin::panHandle));
        setValue (float (p.x - getRect().left - hw / 2) / float (getRect().width() - hw));
        return MouseResult::handled;
    }
    MouseResult onMouseUp (Point, Buttons) override { return MouseResult::handled; }
};

/// The LFO display's look: one cycle of the sine shape and the position line.
struct Lfo : View
{
    float f;
    explicit Lfo (Rect r, float scale) : View (r), f (scale) {}
    void draw (DrawContext& dc) override
    {
        const Rect box = getRect().reduced (2);
        dc.setLineWidth (2);
        dc.setFrameColor (toColor (skin::colour::green));
        Point last { box.left, box.bottom - int (box.height() * 0.5f) };
        for (int i = 1; i < box.width(); ++i)
        {
            const float y = 0.45f * std::sin (-6.28318f * (float (i) / float (box.width()) + 0.25f)) + 0.5f;
            const Point p { box.left + i, box.bottom - int (std::floor (float (box.height()) * y + 0.1f)) };
            dc.drawLine (last, p);
            last = p;
        }
        dc.setLineWidth (1);
        dc.setFrameColor (toColor (skin::colour::translucentGreen));
        dc.drawLine ({ box.left + int (box.width() * 0.4f), box.top }, { box.left + int (box.width() * 0.4f), box.bottom });
    }
};

template <typename T, typename... A>
T* add (PageViews& page, A&&... args)
{
    auto v = std::make_unique<T> (std::forward<A> (args)...);
    T* raw = v.get();
    page.views.push_back (std::move (v));
    return raw;
}

void fillMenu (OptionMenu& m, std::initializer_list<const char*> entries, int current)
{
    for (const char* e : entries) m.addEntry (e);
    m.setCurrent (current);
}

/// Stand-in controls for one screen's layout table.
void placeScreen (PageViews& page, const skin::ControlSpec* specs, std::size_t count, const Scale& s, ControlListener* l)
{
    for (std::size_t i = 0; i < count; ++i)
    {
        const skin::ControlSpec& c = specs[i];
        Control* control = nullptr;
        switch (c.kind)
        {
            case skin::Kind::knob:
            {
                const auto& kind = skin::knobKinds[std::size_t (c.knobKind)];
                auto ring = s.bitmap (kind.ring);
                auto body = s.bitmap (kind.body);
                const Rect r = toRect (skin::knobBox (c, s.index, ring->width(), ring->height() / skin::knobFrames));
                control = add<Knob> (page, r, l, c.tag, ring, body, std::string (c.label), s, kind.greenLabel,
                                     skin::truncScaled (float (c.labelWidth), s.index));
                control->setValue (c.tag == 1 ? 0.75f : c.tag == 19 ? 0.3f : 0.55f);
                break;
            }
            case skin::Kind::switchControl:
            case skin::Kind::radio:
                control = add<OnOffButton> (page, toRect (skin::bitmapBox (c, s.index)), l, c.tag, s.bitmap (c.bitmap));
                control->setValue (c.tag == 9 || c.tag == 17 || c.tag == 14 || c.name == "preset-list mode radio" ? 1.0f : 0.0f);
                break;
            case skin::Kind::button:
                control = add<KickButton> (page, toRect (skin::bitmapBox (c, s.index)), l, c.tag, s.bitmap (c.bitmap));
                break;
            case skin::Kind::area:
            case skin::Kind::controlMenu:
                control = add<KickButton> (page, c.w ? toRect (skin::plainBox (c, s.index)) : page.background->bounds(), l, c.tag);
                break;
            case skin::Kind::meter:
            {
                auto* m = add<Meter> (page, toRect (skin::bitmapBox (c, s.index)), l, c.tag, s.bitmap (c.bitmap));
                m->animated = true;
                control = m;
                break;
            }
            case skin::Kind::presetMenu:
            case skin::Kind::folderMenu:
            case skin::Kind::plainMenu:
            case skin::Kind::parameterMenu:
            {
                const auto mode = c.kind == skin::Kind::presetMenu ? Menu::preset
                                  : c.kind == skin::Kind::folderMenu ? Menu::folder
                                  : c.kind == skin::Kind::parameterMenu ? Menu::arrows : Menu::plain;
                const Color colour = toColor (c.kind == skin::Kind::parameterMenu ? skin::colour::green : skin::colour::grey);
                auto* m = add<Menu> (page, toRect (skin::menuBox (c, s.index)), l, c.tag, mode, s, colour);
                if (c.kind == skin::Kind::presetMenu) fillMenu (*m, { "001 Gentle Drift", "002 Ping Pong" }, 0);
                else if (c.kind == skin::Kind::folderMenu) fillMenu (*m, { "000 Introduction", "001 Favorites" }, 0);
                else if (c.tag == skin::tagEcsMenu) fillMenu (*m, {}, -1);
                else if (c.kind == skin::Kind::plainMenu) fillMenu (*m, { "100% Screen Size", "150% Screen Size", "200% Screen Size" }, s.index);
                else if (c.tag == 7) fillMenu (*m, { "Off", "1/16", "1/8", "1/4", "1/2", "1 Bar" }, 3);
                else if (c.tag == 8) fillMenu (*m, { "Left", "Center", "Right" }, 1);
                else if (c.tag == 6) fillMenu (*m, { "Off", "32", "24", "16" }, 0);
                else if (c.tag == 15) fillMenu (*m, { "L > R", "R > L", "L Saw" }, 0);
                else fillMenu (*m, { "Transport", "Notes", "Controller" }, 1);
                control = m;
                break;
            }
            case skin::Kind::panDisplay:
                control = add<Pan> (page, toRect (skin::plainBox (c, s.index)), l, s.bitmap (skin::id::ball),
                                    s.bitmap (skin::id::ghostBall), s);
                control->setValue (0.35f);
                break;
            case skin::Kind::lfoDisplay:
                add<Lfo> (page, toRect (skin::plainBox (c, s.index)), s.f);
                break;
            case skin::Kind::readout:
                add<Label> (page, toRect (skin::plainBox (c, s.index)), "KELVOR: PC VST version 1.0.0a, 64 Bits",
                            Font::create ("Arial", skin::readoutFontSize[std::size_t (s.index)]), toColor (skin::colour::dark), Align::left);
                break;
            case skin::Kind::textEdit:
            {
                auto* t = add<TextEdit> (page, toRect (skin::plainBox (c, s.index)), l, c.tag, std::string (c.label), s.bitmap (c.bitmap));
                t->setFont (s.font);
                t->setFontColor (toColor (skin::colour::searchText));
                control = t;
                break;
            }
            default: break; // the preset lists belong to the editor
        }
        if (control != nullptr && ! c.tooltip.empty())
            control->setTooltipText (std::string (c.tooltip));
    }
}

void placeManagerButtons (PageViews& page, const Scale& s, ControlListener* l)
{
    for (std::size_t i = 0; i < skin::managerButtonX.size(); ++i)
    {
        const skin::ControlSpec entry { "manager button", skin::Kind::button, skin::managerButtonX[i], skin::managerButtonY,
                                       0, 0, skin::id::led, 0, skin::tagNone, {}, {}, {}, {}, {}, {}, 0,
                                       skin::managerButtonNames[i], {} };
        auto* b = add<KickButton> (page, toRect (skin::bitmapBox (entry, s.index)), l, skin::tagNone, s.bitmap (skin::id::led));
        b->setTooltipText (std::string (skin::managerButtonNames[i]));
    }
}

void controlsPage (PageViews& page, const Scale& s, ControlListener* l)
{
    const auto& entry = *skin::findBitmap (skin::id::frontBackground);
    page.background = std::make_shared<Bitmap> (entry.widthAt (s.index), entry.heightAt (s.index));
    {
        DrawContext dc (*page.background);
        dc.clear ({ 30, 31, 34, 255 });
    }
    const auto heading = Font::create ("Arial", double (s.px (13)), Font::bold);
    auto caption = [&] (int x, int y, const char* text) {
        add<Label> (page, Rect::fromSize (s.px (float (x)), s.px (float (y)), s.px (260), s.px (18)), text, heading,
                    Color { 150, 152, 156, 255 }, Align::left);
    };
    caption (40, 24, "FILM-STRIP KNOBS");
    for (int k = 0; k < 4; ++k)
    {
        const auto& kind = skin::knobKinds[std::size_t (k)];
        auto ring = s.bitmap (kind.ring);
        const int d = s.px (16);
        const Rect r = Rect::fromSize (s.px (float (60 + 90 * k)) - d / 2, s.px (56), ring->width() + d,
                                       ring->height() / skin::knobFrames + s.px (24));
        auto* knob = add<Knob> (page, r, l, 1, ring, s.bitmap (kind.body), "Kind " + std::to_string (k), s, kind.greenLabel, d);
        knob->setValue (0.2f + 0.2f * float (k));
        knob->setTooltipText ("Knob kind " + std::to_string (k));
    }
    caption (40, 160, "SWITCHES AND BUTTONS");
    const int switches[] = { skin::id::led, skin::id::ledRed, skin::id::ledBlue, skin::id::ledAmber, skin::id::switchRing, skin::id::starSwitch };
    for (int i = 0; i < 6; ++i)
    {
        auto bmp = s.bitmap (switches[i]);
        auto* sw = add<OnOffButton> (page, Rect::fromSize (s.px (float (44 + 34 * i)), s.px (192), bmp->width(), bmp->height() / 2), l, 9, bmp);
        sw->setValue (i % 2 == 0 ? 1.0f : 0.0f);
    }
    const int buttons[] = { skin::id::editInitial, skin::id::orig, skin::id::help, skin::id::bypass };
    for (int i = 0; i < 4; ++i)
    {
        auto bmp = s.bitmap (buttons[i]);
        auto* sw = add<OnOffButton> (page, Rect::fromSize (s.px (float (44 + 80 * i)), s.px (230), bmp->width(), bmp->height() / 2), l, 2, bmp);
        sw->setValue (i == 3 ? 1.0f : 0.0f);
    }
    const int resets[] = { skin::id::resetLeftActive, skin::id::resetCentreActive, skin::id::resetRightActive,
                           skin::id::resetLeftInactive, skin::id::resetCentreInactive, skin::id::resetRightInactive };
    for (int i = 0; i < 6; ++i)
    {
        auto bmp = s.bitmap (resets[i]);
        auto* b = add<KickButton> (page, Rect::fromSize (s.px (float (44 + 44 * i)), s.px (276), bmp->width(), bmp->height() / 2), l, skin::tagNone, bmp);
        b->setTooltipText ("A momentary button");
    }

    caption (420, 24, "OPTION MENU");
    auto* menu = add<Menu> (page, Rect::fromSize (s.px (420), s.px (52), s.px (150), s.px (20)), l, 7, Menu::arrows, s,
                            toColor (skin::colour::green));
    menu->addEntry ("-GSpring Back Time");
    menu->addEntry ("-");
    for (const char* e : { "Off", "1/16", "1/8", "1/4", "1/2" }) menu->addEntry (e);
    auto more = std::make_shared<OptionMenu>();
    for (const char* e : { "1 Bar", "2 Bars", "-", "-GLonger needs sync", "4 Bars" }) more->addEntry (e);
    menu->addSubMenu ("Bars", more);
    menu->setCurrent (3);
    menu->setTooltipText ("Click, or turn the wheel");
    page.menuToOpen = menu;

    caption (420, 100, "TEXT EDIT");
    auto* edit = add<TextEdit> (page, Rect::fromSize (s.px (420), s.px (128), s.px (220), s.px (20)), l, 9999, "Click to edit me");
    edit->setFont (s.font);
    edit->setFontColor (toColor (skin::colour::searchText));
    edit->setBackgroundColor ({ 16, 17, 19, 255 });

    caption (420, 170, "METERS AND DISPLAYS");
    for (int i = 0; i < 4; ++i)
    {
        auto bar = s.bitmap (skin::id::meterBar);
        auto* m = add<Meter> (page, Rect::fromSize (s.px (float (424 + 9 * i)), s.px (200), bar->width(), bar->height()), l, 9999, bar);
        m->setValue (0.35f + 0.2f * float (i));
        m->animated = true;
    }
    add<Lfo> (page, Rect::fromSize (s.px (480), s.px (206), s.px (41), s.px (41)), s.f);
    auto* pan = add<Pan> (page, Rect::fromSize (s.px (700), s.px (40), s.px (380), s.px (112)), l, s.bitmap (skin::id::ball),
                          s.bitmap (skin::id::ghostBall), s);
    pan->setValue (0.3f);
    pan->setTooltipText ("Drag the ball");

    caption (700, 180, "STARS, ARROWS, LEDS");
    const int singles[] = { skin::id::starDim, skin::id::starLit, skin::id::ledSmallDark, skin::id::ledSmallLit, skin::id::arrowLeft, skin::id::arrowRight, skin::id::greenRamp };
    for (int i = 0; i < 7; ++i)
    {
        auto bmp = s.bitmap (singles[i]);
        auto* v = add<Meter> (page, Rect::fromSize (s.px (float (704 + 34 * i)), s.px (210), bmp->width(),
                                                     std::min (bmp->height(), s.px (48))), l, 9999, bmp);
        v->setValue (1.0f);
    }
}
} // namespace

PageViews buildPage (Page page, int scaleIndex, ControlListener* listener)
{
    Scale s { scaleIndex, skin::scaleFactor (scaleIndex), Font::create ("Arial", skin::standardFontSize[std::size_t (scaleIndex)]) };
    PageViews views;
    switch (page)
    {
        case Page::controls: controlsPage (views, s, listener); break;
        case Page::front:
            views.background = s.bitmap (skin::id::frontBackground);
            placeScreen (views, skin::frontScreen.data(), skin::frontScreen.size(), s, listener);
            break;
        case Page::manager:
        case Page::find:
        {
            views.background = s.bitmap (page == Page::find ? skin::id::findBackground : skin::id::managerBackground);
            placeScreen (views, skin::frontScreen.data(), skin::sharedFrontRows, s, listener);
            std::vector<skin::ControlSpec> own;
            for (const auto& c : skin::managerScreen)
            {
                const bool findOnly = c.kind == skin::Kind::textEdit || c.name == "FIND" || c.name == "CLEAR";
                const bool listOnly = c.name == "starred-only switch" || c.name == "date-order switch";
                if ((page == Page::find && ! listOnly) || (page == Page::manager && ! findOnly)) own.push_back (c);
            }
            placeScreen (views, own.data(), own.size(), s, listener);
            placeManagerButtons (views, s, listener);
            break;
        }
        case Page::back:
            views.background = s.bitmap (skin::id::backBackground);
            placeScreen (views, skin::backScreen.data() + 1, skin::backScreen.size() - 1, s, listener);
            break;
    }
    return views;
}

void animate (PageViews& page, unsigned tick)
{
    for (auto& v : page.views)
    {
        if (auto* pan = dynamic_cast<Pan*> (v.get()))
        {
            pan->frame = int (tick % skin::ballAnimatedFrames);
            pan->setDirty();
        }
        else if (auto* meter = dynamic_cast<Meter*> (v.get()); meter && meter->animated)
        {
            const float phase = float (tick) * 0.21f + float (meter->getRect().left % 7);
            meter->setValue (0.55f + 0.35f * std::sin (phase));
        }
    }
}

bool pageFromName (const std::string& name, Page& page)
{
    const std::pair<const char*, Page> names[] = { { "controls", Page::controls }, { "front", Page::front },
                                                    { "manager", Page::manager }, { "find", Page::find }, { "back", Page::back } };
    for (const auto& [n, p] : names)
        if (name == n)
        {
            page = p;
            return true;
        }
    return false;
}
} // namespace gallery
