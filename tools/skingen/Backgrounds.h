#pragma once
// The skin's four screen backgrounds: front, back, and the manager screen in
// preset-list and find mode. Every label is part of the background, drawn
// where the layout tables put the controls it names.

#include "gui/Bitmap.h"

namespace skingen
{
/// Draws the background with this 100 % id; false when the id is not a background.
bool drawBackground (int id100, int scaleIndex, gui::Bitmap& out);
} // namespace skingen
