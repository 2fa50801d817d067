#pragma once
// gui::Frame: the editor's drawing surface. It lists the views (it does not
// own them), draws its background bitmap and the views, sends mouse, wheel and
// key input to the right view, keeps the keyboard focus, forwards edit
// gestures to its owner and, in idle(), pumps the window's events, runs the
// tool-tips and redraws the views that were marked dirty.
//
// Threads: idle(), input and view list changes run on the user-interface
// thread. Views may be marked dirty from any thread.

#include "gui/Bitmap.h"
#include "gui/MenuPopup.h"
#include "gui/PlatformWindow.h"
#include "gui/View.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace gui
{
class DrawContext;
class OptionMenu;
class TooltipSupport;

/// The frame's owner (the plug-in editor): hears the edit gestures of the
/// controls, which it passes on to the host.
class FrameOwner
{
public:
    virtual ~FrameOwner() = default;
    virtual void beginEdit (int tag) = 0;
    virtual void endEdit (int tag) = 0;
};

class Frame
{
public:
    /// size: the frame's area (normally the background bitmap's size at 0, 0).
    explicit Frame (const Rect& size, FrameOwner* owner = nullptr);
    virtual ~Frame();
    Frame (const Frame&) = delete;
    Frame& operator= (const Frame&) = delete;

    // --- window ---
    /// Gives the frame its window; everything is drawn at the next idle.
    void setWindow (std::unique_ptr<PlatformWindow> window);
    PlatformWindow* getWindow() const noexcept { return window.get(); }
    /// Destroys the window (the views stay listed).
    void closeWindow();

    const Rect& getRect() const noexcept { return rect; }
    int getWidth() const noexcept { return rect.width(); }
    int getHeight() const noexcept { return rect.height(); }
    FrameOwner* getOwner() const noexcept { return owner; }

    // --- views ---
    void addView (View* view);
    /// Takes a view off the list without destroying it.
    bool removeView (View* view);
    void removeAllViews();
    bool containsView (const View* view) const;
    const std::vector<View*>& getViews() const noexcept { return views; }
    /// The topmost visible view under a point, or null.
    View* getViewAt (Point p) const;

    void setBackground (std::shared_ptr<Bitmap> bitmap);
    const std::shared_ptr<Bitmap>& getBackground() const noexcept { return background; }

    /// The pointer position in frame coordinates (from the window; the last
    /// known position without one).
    Point getCurrentMouseLocation() const;

    // --- edit gestures ---
    void beginEdit (int tag);
    void endEdit (int tag);

    // --- drawing ---
    /// Marks the whole frame for redrawing.
    void setDirty();
    void invalidRect (const Rect& r);
    /// Pumps events, runs the tool-tips and redraws what is dirty.
    void idle();
    /// While a menu or dialog of the owner waits for the user: keeps the
    /// window drawn (exposed areas, dirty views) and takes no input.
    void idleWhileAsking();
    /// Redraws what is dirty, now.
    void redrawDirty();
    /// Draws the background and every visible view that meets `area` (back ends call this).
    void drawArea (DrawContext& dc, const Rect& area);

    // --- keyboard ---
    /// The focus view takes the window's keys; the window takes the keyboard
    /// while there is one and gives it back when there is none.
    void setFocusView (View* view);
    View* getFocusView() const noexcept { return focusView; }
    /// The window system took the keyboard away (the user focused another
    /// window): the focus view loses the focus.
    void keyboardTakenAway() { setFocusView (nullptr); }
    /// The frame's key handler: by default the focus view's. Answers whether
    /// the key was used.
    virtual bool onKeyDown (const KeyCode& key);
    /// The frame's wheel handler: by default the wheel of the view under the
    /// pointer. Answers whether something used it.
    virtual bool onWheel (Point p, float distance, Buttons buttons);
    bool isKeyDown (VirtualKey key) const { return window && window->isKeyDown (key); }
    bool takeKeyPress (VirtualKey key) { return window && window->takeKeyPress (key); }
    bool isWindowActive() const { return window && window->isActive(); }

    // --- pop-up menus ---
    std::optional<MenuChoice> popupMenu (OptionMenu& menu, Point where);
    bool isPopupOpen() const noexcept { return popupOpen; }
    void setMenuStyle (MenuStyle style) { menuStyle = std::move (style); }
    const MenuStyle& getMenuStyle() const noexcept { return menuStyle; }

    // --- tool-tips ---
    /// Shows each view's tool-tip text after the pointer rested on it for
    /// delayMs, timed by `clock` (milliseconds; a monotonic clock when empty).
    void enableTooltips (std::uint32_t delayMs, std::function<std::uint32_t()> clock = {});
    void disableTooltips();
    TooltipSupport* getTooltipSupport() const noexcept { return tooltips.get(); }

    // --- input from the back ends (frame coordinates) ---
    /// timeMs: the event's time stamp, used to detect double clicks (0: none).
    void dispatchMouseDown (Point p, Buttons buttons, std::uint32_t timeMs = 0);
    void dispatchMouseUp (Point p, Buttons buttons);
    void dispatchMouseMoved (Point p, Buttons buttons);
    bool dispatchWheel (Point p, float distance, Buttons buttons);
    bool dispatchKeyDown (const KeyCode& key);
    void dispatchMouseExited();

    static constexpr std::uint32_t doubleClickTimeMs = 400;

private:
    Rect rect;
    FrameOwner* owner;
    std::unique_ptr<PlatformWindow> window;
    std::vector<View*> views;
    std::shared_ptr<Bitmap> background;
    std::vector<Rect> invalid;
    View* mouseDownView = nullptr;
    View* pressedView = nullptr; // the view handling a press right now
    View* focusView = nullptr;
    Point lastMouse { -1, -1 };
    bool popupOpen = false;
    MenuStyle menuStyle;
    std::unique_ptr<TooltipSupport> tooltips;
    // double-click detection
    std::uint32_t lastPressTime = 0;
    Buttons lastPressButton = 0;
    Point lastPressPoint;
};
} // namespace gui
