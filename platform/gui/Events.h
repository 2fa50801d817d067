#pragma once
// Mouse button flags, mouse event results and key codes as the toolkit reports
// them to views. The numbers are those the editor's controls test for.

#include <cstdint>

namespace gui
{
/// A set of mouse buttons and modifier keys held during a mouse event.
using Buttons = std::uint32_t;

namespace mouse
{
    inline constexpr Buttons left = 0x02;
    inline constexpr Buttons middle = 0x04;
    inline constexpr Buttons right = 0x08;
    inline constexpr Buttons shift = 0x10;
    inline constexpr Buttons control = 0x20;
    inline constexpr Buttons alt = 0x40;
    inline constexpr Buttons command = 0x80; ///< the Super ("Windows") key
    inline constexpr Buttons doubleClick = 0x400;
    inline constexpr Buttons modifiers = shift | control | alt | command;
    inline constexpr Buttons anyButton = left | middle | right;
} // namespace mouse

/// What a view did with a mouse-down: a handled press keeps the view as the
/// target of the following moves and the release.
enum class MouseResult
{
    notHandled,
    handled,
    handledNoFurtherEvents
};

/// Virtual keys for non-character keys. The numbers are those of the VST 2.4
/// key codes (VKEY_*), so a KeyCode can be handed to or taken from a host as is.
enum VirtualKey : unsigned char
{
    vkNone = 0,
    vkBack = 1, vkTab, vkClear, vkReturn, vkPause, vkEscape, vkSpace,
    vkNext, vkEnd, vkHome, vkLeft, vkUp, vkRight, vkDown,
    vkPageUp, vkPageDown, vkSelect, vkPrint, vkEnter, vkSnapshot,
    vkInsert, vkDelete, vkHelp,
    vkNumpad0, vkNumpad1, vkNumpad2, vkNumpad3, vkNumpad4,
    vkNumpad5, vkNumpad6, vkNumpad7, vkNumpad8, vkNumpad9,
    vkMultiply, vkAdd, vkSeparator, vkSubtract, vkDecimal, vkDivide,
    vkF1, vkF2, vkF3, vkF4, vkF5, vkF6, vkF7, vkF8,
    vkF9, vkF10, vkF11, vkF12,
    vkNumLock, vkScroll, vkShift, vkControl, vkAlt, vkEquals
};

/// Modifier bits of a KeyCode (the VST 2.4 MODIFIER_* values).
namespace keymod
{
    inline constexpr unsigned char shift = 1 << 0;
    inline constexpr unsigned char alternate = 1 << 1;
    inline constexpr unsigned char command = 1 << 2;
    inline constexpr unsigned char control = 1 << 3;
} // namespace keymod

/// One key press: either a character (a Unicode code point; lower case for
/// letters typed without shift) or a virtual key, plus modifiers. Laid out
/// like the VST 2.4 VstKeyCode.
struct KeyCode
{
    std::int32_t character = 0;
    unsigned char virt = vkNone;
    unsigned char modifier = 0;
};
} // namespace gui
