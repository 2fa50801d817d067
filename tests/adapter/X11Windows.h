#pragma once
// Looks at X windows from a connection of the test's own (kept apart from
// the JUCE sources, whose names Xlib's macros would clash with).

#include <string>

namespace adaptertest
{
struct X11WindowInfo
{
    bool found = false;
    int width = 0, height = 0;
    bool viewable = false;
};

/// Installs an X error handler that reports and goes on, as every host does
/// (Xlib's default one ends the process). JUCE installs none when it is not
/// the application itself, and its windows query atoms such as WM_STATE that
/// exist only where a window manager runs.
void installHostErrorHandler();

/// The first window named `name` below `ancestor` (any depth), waiting up to
/// `timeoutMs` for it to appear.
X11WindowInfo findChildWindow (unsigned long ancestor, const std::string& name, int timeoutMs);
} // namespace adaptertest
