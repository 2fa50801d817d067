#pragma once
// The skin's small bitmaps: LEDs, arrows, buttons, stars, meter, knob strips,
// the ball strip and the switch ring. Each function draws one bitmap of the
// skin table at one scale into a bitmap of the table's stored size.

#include "gui/Bitmap.h"

namespace skingen
{
/// Draws the element with this 100 % id; false when the id is not an element.
bool drawElement (int id100, int scaleIndex, gui::Bitmap& out);
} // namespace skingen
