#pragma once
// The keyboard stays the host's around the core's editor. JUCE's window for a
// plug-in's editor selects key events, and X passes a key on to the host's
// window only when no window below it selected it: with the pointer over
// KELVOR, the host's shortcuts (Space for the transport) would end in JUCE's
// window, which has no use for them. The core's own window selects keys only
// while one of its text fields edits, and watches the arrow keys by itself.

#include <juce_gui_basics/juce_gui_basics.h>

namespace kelvor::adapter
{
/// Once `editor` is in a window of its own (the wrapper puts it on the
/// host's window), that window stops selecting key events. Does nothing
/// where the window system is not X11.
void leaveKeysToHost (juce::Component& editor);
} // namespace kelvor::adapter
