#pragma once
// gui::Control: a view with a float value between a minimum and a maximum, a
// default value, a tag and a listener that hears about changes and edit
// gestures. The value is atomic: another thread (the audio engine) may set it
// while the user-interface thread draws; the control redraws at the next idle.

#include "gui/Bitmap.h"
#include "gui/View.h"

#include <atomic>
#include <memory>

namespace gui
{
class Control;

/// Receives what the user does with controls (the editor implements it).
class ControlListener
{
public:
    virtual ~ControlListener() = default;
    /// The user changed the control's value (or chose a menu entry).
    virtual void valueChanged (Control* control) = 0;
    /// Asked before a control acts on a click with a modifier key held; a
    /// non-zero answer means the listener took the click and the control
    /// does nothing more with it.
    virtual int controlModifierClicked (Control*, Buttons) { return 0; }
    virtual void controlBeginEdit (Control*) {}
    virtual void controlEndEdit (Control*) {}
};

class Control : public View
{
public:
    Control (const Rect& size, ControlListener* listener = nullptr, int tag = -1,
             std::shared_ptr<Bitmap> background = nullptr);

    /// Stores the value (clamped to min..max) and marks the control dirty
    /// when it changed. Safe from any thread; does not notify the listener.
    virtual void setValue (float v);
    float getValue() const noexcept { return value.load (std::memory_order_relaxed); }
    /// The value mapped to 0..1 between min and max.
    float getValueNormalized() const noexcept;
    void setMin (float v) noexcept { minValue = v; }
    float getMin() const noexcept { return minValue; }
    void setMax (float v) noexcept { maxValue = v; }
    float getMax() const noexcept { return maxValue; }
    void setDefaultValue (float v) noexcept { defaultValue = v; }
    float getDefaultValue() const noexcept { return defaultValue; }
    void setTag (int t) noexcept { tag = t; }
    int getTag() const noexcept { return tag; }
    void setListener (ControlListener* l) noexcept { listener = l; }
    ControlListener* getListener() const noexcept { return listener; }

    void setBackground (std::shared_ptr<Bitmap> bitmap);
    const std::shared_ptr<Bitmap>& getBackground() const noexcept { return background; }

    /// Tells the listener that the user changed the value.
    void notifyValueChanged();
    /// Edit gesture: the listener and the frame's owner (which tells the host)
    /// hear about it once per gesture, also when calls nest.
    void beginEdit();
    void endEdit();
    bool isEditing() const noexcept { return editDepth > 0; }
    /// Asks the listener's modifier-click hook; true when it took the click.
    bool listenerTookModifierClick (Buttons buttons);
    /// Control-click (exactly left + control) sets the default value; true when it did.
    bool checkDefaultValue (Buttons buttons);

protected:
    /// The value changed: by default the whole control is drawn again. A
    /// control that knows which part shows the value may ask for less. Called
    /// on the thread that set the value.
    virtual void valueNeedsDrawing() noexcept { setDirty(); }

    std::shared_ptr<Bitmap> background;

private:
    std::atomic<float> value { 0.0f };
    float minValue = 0.0f;
    float maxValue = 1.0f;
    float defaultValue = 0.5f;
    int tag;
    ControlListener* listener;
    int editDepth = 0;
};
} // namespace gui
