#pragma once
// What the engine asks of its editor. The editor object implements this; the
// engine calls it from whichever thread it runs on (the audio thread too), so
// every operation only stores values or sets flags and returns at once, and
// does nothing while the window is closed.

namespace kelvor
{
class EditorLink
{
public:
    virtual ~EditorLink() = default;

    /// The window is open and has finished building.
    virtual bool isOpen() const noexcept = 0;
    /// A parameter slot changed; the controls of that slot follow.
    virtual void setParameter (int index, float value) noexcept = 0;
    /// Copy every parameter value into the controls.
    virtual void refreshControls() noexcept = 0;
    /// The host edits that slot (−1: none).
    virtual void setEditedControl (int index) noexcept = 0;
    /// Four meter levels: input left, input right, output left, output right.
    virtual void setMeterLevels (float inL, float inR, float outL, float outR) noexcept = 0;
    /// Mouse-wheel distance forwarded from the host; true when used.
    virtual bool onWheel (float distance) noexcept = 0;
};
} // namespace kelvor
