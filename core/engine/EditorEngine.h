#pragma once
// What the editor may ask of the engine: the parameter operations, MIDI learn,
// the pan's spring return and display value, and the services the engine
// owns (settings, dialogs, the preset library). The engine (APlugin)
// implements it; the editor holds only this, so that it sees neither the
// host's dispatch nor the audio thread's state. Every call comes from the
// user-interface thread. EditorLink is the other direction.

#include "core/model/ParameterTable.h"
#include "core/settings/SettingsStore.h"
#include "vst2/Abi.h"

#include <string>

namespace sys
{
class Dialogs;
}
namespace vst2
{
class EditorBase;
class Effect;
}

namespace kelvor
{
class EditorLink;
class PresetLibrary;

class EditorEngine
{
public:
    // ---- values ----
    virtual float getParameter (vst2::VstInt32 index) = 0;
    /// A change KELVOR makes itself (reported to the host at its next idle).
    virtual void setParameter (vst2::VstInt32 index, float value) = 0;
    /// A change the user makes in the editor: sent to the host as automation at once.
    virtual void setParameterAutomated (vst2::VstInt32 index, float value) = 0;
    virtual bool isOn (int index) const noexcept = 0;
    virtual int stepIndex (int index) const noexcept = 0;
    virtual int stepCount (int index) const noexcept = 0;
    virtual float defaultValue (int index) const noexcept = 0;
    virtual float programValue (int index) const noexcept = 0;
    virtual bool isModified() const noexcept = 0;
    virtual void setStep (int index, int step) = 0;
    virtual void setToDefault (int index) = 0;
    virtual void nudgeParameter (int index, int delta) = 0;
    /// "Set to Value": asks for a value in the parameter's unit and applies it.
    virtual void askParameterValue (int index) = 0;
    /// "Set to Random": 0..1 in steps of 1/32767.
    virtual float randomValue() = 0;
    virtual void getParameterName (vst2::VstInt32 index, char* text) = 0;
    virtual void getParameterDisplay (vst2::VstInt32 index, char* text) = 0;

    // ---- the pan ----
    /// The spring return starts from the present pan towards the rest position.
    virtual void startSpring() noexcept = 0;
    virtual void stopSpring() noexcept = 0;
    /// The pan slider's display value on −1..1.
    virtual float quantizedPan() const noexcept = 0;

    // ---- MIDI learn and the controller map ----
    virtual void latchToMidi (int index) noexcept = 0;
    virtual void unlatchMidi (int index) = 0;
    virtual void setMidiController (int index) = 0;
    virtual void clearAllMidi() = 0;
    virtual void resetPickup() noexcept = 0;
    /// The slot a learn waits for, 0 while none waits.
    virtual int learnTarget() const noexcept = 0;
    virtual ControllerEntries storedControllerMap() = 0;
    virtual void loadEcsFile() = 0;
    virtual void saveEcsFile() = 0;
    virtual void askMidiInputChannel() = 0;
    /// "Reset Everything" (at the audio thread's next block).
    virtual void resetEverything() noexcept = 0;

    // ---- the editor's attachment ----
    /// The effect the host knows (the edit gestures of vst2::EditorBase go to it).
    virtual vst2::Effect& hostEffect() noexcept = 0;
    virtual void attachEditor (EditorLink* link, vst2::EditorBase* editorBase) = 0;
    virtual void setEditorBuilding (bool on) noexcept = 0;
    virtual void setEditorReady (bool on) noexcept = 0;

    // ---- services the engine owns ----
    virtual sys::Dialogs& dialogs() noexcept = 0;
    virtual SettingsStore& settingsStore() noexcept = 0;
    virtual const StartupSettings& startupSettings() const noexcept = 0;
    virtual PresetLibrary& presetLibrary() noexcept = 0;
    /// A preset load is asked for, being read, or waiting for the audio thread.
    virtual bool presetLoadPending() const noexcept = 0;
    virtual vst2::VstInt32 getVendorVersion() = 0;
    /// The host's product string as the host gave it.
    virtual std::string hostProduct() const = 0;

protected:
    ~EditorEngine() = default;
};
} // namespace kelvor
