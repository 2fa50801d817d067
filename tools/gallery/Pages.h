#pragma once
// The gallery's toolkit page: one of each toolkit control and the skin's
// loose bitmaps. The three screens are KELVOR's real editor (EditorPage.h).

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
    find, ///< the manager screen showing search results
    back
};

/// The views of the toolkit page; they live as long as the page.
struct PageViews
{
    std::shared_ptr<gui::Bitmap> background;
    std::vector<std::unique_ptr<gui::View>> views;
    gui::View* menuToOpen = nullptr; ///< the pop-up shown in screenshots
};

PageViews buildControlsPage (int scaleIndex, gui::ControlListener* listener);

bool pageFromName (const std::string& name, Page& page);
} // namespace gallery
