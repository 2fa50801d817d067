#pragma once
// Translation of X11 input to the toolkit's terms: key symbols to KeyCodes
// (virtual keys numbered as the VST 2.4 key codes, so hosts and the editor
// speak the same), modifier and button state to mouse button flags.

#include "gui/Events.h"

union _XEvent; // Xlib's XEvent, declared here without Xlib's global names

namespace gui::x11
{
/// The key code for an X11 key symbol, its modifier state and the character
/// XLookupString produced (0 for none).
KeyCode keyFromKeysym (unsigned long keysym, unsigned int state, std::int32_t character);

/// The key code of a KeyPress event: its key symbol, modifiers and the
/// character it types (XLookupString's Latin-1 text or a Unicode key symbol,
/// as a code point). Used by the editor's window and by the dialogs alike.
KeyCode keyFromEvent (union _XEvent& keyPress);

/// The X11 key symbol of a virtual key (0 for none), for polling key state.
unsigned long keysymOf (VirtualKey key);

/// Mouse buttons and modifiers held, from an X11 event's state field.
Buttons buttonsFromState (unsigned int state);

/// Mouse button flag of an X11 button number (1 left, 2 middle, 3 right; 0 otherwise).
Buttons buttonFromNumber (unsigned int button);
} // namespace gui::x11
