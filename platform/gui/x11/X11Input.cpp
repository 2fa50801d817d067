/*
 * Translates X11 key, modifier and button state into the toolkit's KeyCode and Buttons values.
 * keyFromEvent decodes an event's symbol and typed character and hands them to keyFromKeysym,
 * which looks the symbol up in the table below. keysymOf runs the same table backwards for key
 * polling.
 */
#include "gui/x11/X11Input.h"

#include <X11/X.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

namespace gui::x11
{
namespace
{
struct KeyMapping
{
    unsigned long keysym;
    VirtualKey key;
};

// Several symbols share a virtual key, such as both Shift keys, Tab and ISO_Left_Tab, or an arrow
// and its keypad arrow. keyFromKeysym accepts each of them, and keysymOf answers the first one
// listed.
constexpr KeyMapping keyTable[] = {
    { XK_BackSpace, vkBack }, { XK_Tab, vkTab }, { XK_ISO_Left_Tab, vkTab }, { XK_Clear, vkClear },
    { XK_Return, vkReturn }, { XK_Pause, vkPause }, { XK_Escape, vkEscape }, { XK_space, vkSpace },
    { XK_Next, vkNext }, { XK_End, vkEnd }, { XK_Home, vkHome }, { XK_Left, vkLeft }, { XK_Up, vkUp },
    { XK_Right, vkRight }, { XK_Down, vkDown }, { XK_Prior, vkPageUp }, { XK_Select, vkSelect },
    { XK_Print, vkPrint }, { XK_KP_Enter, vkEnter }, { XK_Insert, vkInsert }, { XK_Delete, vkDelete },
    { XK_Help, vkHelp }, { XK_KP_0, vkNumpad0 }, { XK_KP_1, vkNumpad1 }, { XK_KP_2, vkNumpad2 },
    { XK_KP_3, vkNumpad3 }, { XK_KP_4, vkNumpad4 }, { XK_KP_5, vkNumpad5 }, { XK_KP_6, vkNumpad6 },
    { XK_KP_7, vkNumpad7 }, { XK_KP_8, vkNumpad8 }, { XK_KP_9, vkNumpad9 }, { XK_KP_Multiply, vkMultiply },
    { XK_KP_Add, vkAdd }, { XK_KP_Separator, vkSeparator }, { XK_KP_Subtract, vkSubtract },
    { XK_KP_Decimal, vkDecimal }, { XK_KP_Divide, vkDivide }, { XK_F1, vkF1 }, { XK_F2, vkF2 }, { XK_F3, vkF3 },
    { XK_F4, vkF4 }, { XK_F5, vkF5 }, { XK_F6, vkF6 }, { XK_F7, vkF7 }, { XK_F8, vkF8 }, { XK_F9, vkF9 },
    { XK_F10, vkF10 }, { XK_F11, vkF11 }, { XK_F12, vkF12 }, { XK_Num_Lock, vkNumLock },
    { XK_Scroll_Lock, vkScroll }, { XK_Shift_L, vkShift }, { XK_Shift_R, vkShift }, { XK_Control_L, vkControl },
    { XK_Control_R, vkControl }, { XK_Alt_L, vkAlt }, { XK_Alt_R, vkAlt }, { XK_KP_Equal, vkEquals },
    // Keypad navigation keys with Num Lock off.
    { XK_KP_Left, vkLeft }, { XK_KP_Up, vkUp }, { XK_KP_Right, vkRight }, { XK_KP_Down, vkDown },
    { XK_KP_Prior, vkPageUp }, { XK_KP_Next, vkPageDown }, { XK_KP_Home, vkHome }, { XK_KP_End, vkEnd },
    { XK_KP_Insert, vkInsert }, { XK_KP_Delete, vkDelete },
};
} // namespace

KeyCode keyFromKeysym (unsigned long keysym, unsigned int state, std::int32_t character)
{
    KeyCode k;
    // Modifiers are set whatever the key is, table keys included: Mod1 counts as alternate and
    // Mod4 as command.
    if (state & ShiftMask) k.modifier |= keymod::shift;
    if (state & ControlMask) k.modifier |= keymod::control;
    if (state & Mod1Mask) k.modifier |= keymod::alternate;
    if (state & Mod4Mask) k.modifier |= keymod::command;
    // Page Down is XK_Next, which the table also needs for VKEY_NEXT's number;
    // hosts send VKEY_PAGEDOWN for it, so that is what it maps to.
    if (keysym == XK_Next)
    {
        k.virt = vkPageDown;
        return k;
    }
    for (const auto& m : keyTable)
        if (m.keysym == keysym)
        {
            k.virt = m.key;
            // Table keys carry no character except Space, so Return or a keypad digit, for
            // instance, types nothing.
            if (m.key == vkSpace) k.character = ' ';
            return k;
        }
    // A printable character from the lookup wins. Otherwise a printable ASCII keysym stands in,
    // and anything else leaves the character at 0.
    if (character >= 0x20 && character != 0x7F)
        k.character = character;
    else if (keysym >= 0x20 && keysym <= 0x7E)
        k.character = std::int32_t (keysym); // e.g. control + letter: XLookupString gives a control code
    // Control with an uppercase letter is lowered. Ctrl+Shift+A looks up character 0x01, falls
    // back to keysym 0x41 'A', and comes out as 'a'.
    if (k.character >= 'A' && k.character <= 'Z' && (k.modifier & keymod::control))
        k.character += 'a' - 'A';
    return k;
}

KeyCode keyFromEvent (XEvent& keyPress)
{
    XKeyEvent& event = keyPress.xkey;
    char text[16] = {};
    KeySym sym = NoSymbol;
    // One byte of the buffer is kept free so the text stays terminated; a result of more than one
    // byte leaves cp at 0.
    const int n = XLookupString (&event, text, sizeof (text) - 1, &sym, nullptr);
    // XLookupString yields Latin-1 text: one byte is the code point itself.
    // Legacy symbols of other character sets (0x100..0x1FFF) are not code
    // points and type nothing rather than a wrong character.
    std::int32_t cp = n == 1 ? static_cast<unsigned char> (text[0]) : 0;
    // Keysym 0x01000416, for instance, gives code point 0x416 and replaces whatever the lookup
    // text gave.
    if ((sym & 0xFF000000) == 0x01000000) cp = std::int32_t (sym & 0x00FFFFFF); // Unicode symbols
    return keyFromKeysym (sym, event.state, cp);
}

unsigned long keysymOf (VirtualKey key)
{
    // Page Down answers XK_Next, and vkNext entries are skipped, so vkNext answers 0.
    if (key == vkPageDown) return XK_Next;
    for (const auto& m : keyTable)
        if (m.key == key && m.key != vkNext)
            return m.keysym;
    return 0;
}

Buttons buttonsFromState (unsigned int state)
{
    Buttons b = 0;
    // Button and modifier flags share one Buttons value; the wheel buttons 4 and 5 get no flag
    // here.
    if (state & Button1Mask) b |= mouse::left;
    if (state & Button2Mask) b |= mouse::middle;
    if (state & Button3Mask) b |= mouse::right;
    if (state & ShiftMask) b |= mouse::shift;
    if (state & ControlMask) b |= mouse::control;
    if (state & Mod1Mask) b |= mouse::alt;
    if (state & Mod4Mask) b |= mouse::command;
    return b;
}

Buttons buttonFromNumber (unsigned int button)
{
    switch (button)
    {
        case Button1: return mouse::left;
        case Button2: return mouse::middle;
        case Button3: return mouse::right;
        // Wheel buttons and any others give 0, which the callers take as no button.
        default: return 0;
    }
}
} // namespace gui::x11
