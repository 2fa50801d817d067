#pragma once
// vst2::EditorBase is the plug-in side of the editor requests of the VST 2.4
// interface: rectangle, open into a host window, close, idle, keys, wheel and
// knob mode. A concrete editor derives from it; the effect owns it.

#include "vst2/Abi.h"

namespace vst2
{
class Effect;

class EditorBase
{
public:
    explicit EditorBase (Effect* effect) noexcept : effect (effect) {}
    virtual ~EditorBase() = default;

    EditorBase (const EditorBase&) = delete;
    EditorBase& operator= (const EditorBase&) = delete;

    Effect* getEffect() const noexcept { return effect; }

    /// The window size the host should make room for.
    virtual bool getRect (ERect** r) { *r = &rect; return true; }
    /// parent: the host's native window (an X11 Window id on Linux).
    virtual bool open (void* parent) { systemWindow = parent; return true; }
    virtual void close() { systemWindow = nullptr; }
    virtual bool isOpen() const { return systemWindow != nullptr; }
    virtual void idle() {}
    virtual bool onKeyDown (VstKeyCode& /*key*/) { return false; }
    virtual bool onKeyUp (VstKeyCode& /*key*/) { return false; }
    virtual bool onWheel (float /*distance*/) { return false; }
    virtual bool setKnobMode (VstInt32 mode) { knobMode = mode; return true; }
    VstInt32 getKnobMode() const noexcept { return knobMode; }

    /// Edit notifications from the editor's controls, passed to the effect
    /// (which tells the host).
    virtual void beginEdit (VstInt32 index);
    virtual void endEdit (VstInt32 index);

protected:
    Effect* effect;
    void* systemWindow = nullptr;
    ERect rect {};
    VstInt32 knobMode = 0;
};
} // namespace vst2
