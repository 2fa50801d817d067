// JUCE's X11 declarations (its window system and Xlib's types) come with
// its header only when asked for, before anything includes it.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "adapter/HostKeyboard.h"

namespace kelvor::adapter
{
#if JUCE_LINUX || JUCE_BSD
namespace
{
/// Follows one editor until it is deleted (it deletes itself then).
class KeyPassThrough final : private juce::ComponentListener
{
public:
    explicit KeyPassThrough (juce::Component& c) : editor (c)
    {
        editor.addComponentListener (this);
        check();
    }

private:
    void componentParentHierarchyChanged (juce::Component&) override { check(); }
    void componentVisibilityChanged (juce::Component&) override { check(); }
    void componentBeingDeleted (juce::Component& c) override
    {
        c.removeComponentListener (this);
        delete this;
    }

    /// A window the editor was not in before: its key events go.
    void check()
    {
        juce::ComponentPeer* peer = editor.getPeer();
        const auto window = peer != nullptr ? (::Window) peer->getNativeHandle() : ::Window {};
        if (window == 0 || window == done)
            return;
        auto* system = juce::XWindowSystem::getInstanceWithoutCreating();
        ::Display* display = system != nullptr ? system->getDisplay() : nullptr;
        if (display == nullptr)
            return;
        juce::XWindowSystemUtilities::ScopedXLock lock;
        auto* x = juce::X11Symbols::getInstance();
        XWindowAttributes attributes {};
        if (x->xGetWindowAttributes (display, window, &attributes) == 0)
            return;
        x->xSelectInput (display, window, attributes.your_event_mask & ~(KeyPressMask | KeyReleaseMask));
        x->xFlush (display);
        done = window;
    }

    juce::Component& editor;
    ::Window done {};
};
} // namespace

void leaveKeysToHost (juce::Component& editor)
{
    new KeyPassThrough (editor); // deletes itself with the editor
}
#else
void leaveKeysToHost (juce::Component&) {}
#endif
} // namespace kelvor::adapter
