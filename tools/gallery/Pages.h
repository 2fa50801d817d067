#pragma once
// The gallery's pages: one of each toolkit control on the skin, and the three
// screens with stand-in controls placed where the layout tables put them.

#include "gui/Frame.h"
#include "gui/View.h"

#include <memory>
#include <string>
#include <vector>

namespace gallery
{
enum class Page
{
    controls,
    front,
    manager,
    find,
    back
};

/// The views of one page; they live as long as the page.
struct PageViews
{
    std::shared_ptr<gui::Bitmap> background;
    std::vector<std::unique_ptr<gui::View>> views;
    gui::View* menuToOpen = nullptr; ///< the pop-up shown in screenshots
};

PageViews buildPage (Page page, int scaleIndex, gui::ControlListener* listener);

/// Advances animations (the ball, the meters) by one idle tick.
void animate (PageViews& page, unsigned tick);

bool pageFromName (const std::string& name, Page& page);
} // namespace gallery
