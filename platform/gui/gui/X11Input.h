#pragma once
// Translation of X11 input to the toolkit's terms: key symbols to KeyCodes
// (virtual keys numbered as the VST 2.4 key codes, so hosts and the editor
// speak the same), modifier and button state to mouse button flags.

#include "gui/Events.h"

namespace gui::x11
{
/// The key code for an X11 key symbol, its modifier state and the character
/// XLookupString produced (0 for none).
KeyCode keyFromKeysym (unsigned long keysym, unsigned int state, std::int32_t character);

/// The X11 key symbol of a virtual key (0 for none), for polling key state.
unsigned long keysymOf (VirtualKey key);

/// Mouse buttons and modifiers held, from an X11 event's state field.
Buttons buttonsFromState (unsigned int state);

/// Mouse button flag of an X11 button number (1 left, 2 middle, 3 right; 0 otherwise).
Buttons buttonFromNumber (unsigned int button);
} // namespace gui::x11
