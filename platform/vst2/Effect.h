#pragma once
// vst2::Effect turns the VST 2.4 effect record and its dispatcher into a C++
// object with one virtual function per host request, and wraps the host
// callback in small typed helpers. A plug-in derives from it and overrides
// what it needs; everything else answers with the interface's usual defaults.

#include "vst2/Abi.h"

namespace vst2
{
class EditorBase;

class Effect
{
public:
    Effect (audioMasterCallback host, VstInt32 numPrograms, VstInt32 numParams);
    virtual ~Effect();

    Effect (const Effect&) = delete;
    Effect& operator= (const Effect&) = delete;

    /// The record handed to the host; its `object` field points back here.
    AEffect* getAeffect() noexcept { return &effect; }
    static Effect* fromAeffect (AEffect* e) noexcept { return e ? static_cast<Effect*> (e->object) : nullptr; }

    // ---- configuration of the effect record ----
    void setUniqueID (VstInt32 id) noexcept { effect.uniqueID = id; }
    void setNumInputs (VstInt32 n) noexcept { effect.numInputs = n; }
    void setNumOutputs (VstInt32 n) noexcept { effect.numOutputs = n; }
    void canProcessReplacing (bool on = true) noexcept { setFlag (effFlagsCanReplacing, on); }
    void canDoubleReplacing (bool on = true) noexcept { setFlag (effFlagsCanDoubleReplacing, on); }
    void programsAreChunks (bool on = true) noexcept { setFlag (effFlagsProgramChunks, on); }
    void isSynth (bool on = true) noexcept { setFlag (effFlagsIsSynth, on); }
    void setInitialDelay (VstInt32 d) noexcept { effect.initialDelay = d; }
    /// Attaches the editor (owned by the derived class) and sets the editor flag.
    void setEditor (EditorBase* e) noexcept;
    EditorBase* getEditor() const noexcept { return editor; }

    float getSampleRate() const noexcept { return sampleRate; }
    VstInt32 getBlockSize() const noexcept { return blockSize; }
    VstInt32 getNumParams() const noexcept { return effect.numParams; }

    // ---- requests to the host ----
    VstIntPtr callHost (VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr, float opt = 0.0f) const;
    bool hasHost() const noexcept { return hostCallback != nullptr; }
    VstInt32 getMasterVersion() const;
    /// Asks the host for its time information; null when it has none.
    VstTimeInfo* getTimeInfo (VstInt32 filter) const;
    /// Host strings (buffer of at least kVstMaxVendorStrLen bytes); false when unanswered.
    bool getHostVendorString (char* text) const;
    bool getHostProductString (char* text) const;
    /// setParameter, then the host's automation notification.
    virtual void setParameterAutomated (VstInt32 index, float value);
    /// The host's begin/end-of-edit notifications for a parameter.
    virtual bool beginEdit (VstInt32 index);
    virtual bool endEdit (VstInt32 index);

    // ---- host requests, one virtual each ----
    virtual void open() {}
    virtual void close() {}
    virtual void suspend() {}
    virtual void resume() {}
    virtual void setSampleRate (float sr) { sampleRate = sr; }
    virtual void setBlockSize (VstInt32 size) { blockSize = size; }

    virtual void processReplacing (float** inputs, float** outputs, VstInt32 sampleFrames) = 0;
    virtual void process (float** /*inputs*/, float** /*outputs*/, VstInt32 /*sampleFrames*/) {}
    virtual void processDoubleReplacing (double** /*inputs*/, double** /*outputs*/, VstInt32 /*sampleFrames*/) {}
    virtual VstInt32 processEvents (VstEvents* /*events*/) { return 0; }

    virtual void setParameter (VstInt32 /*index*/, float /*value*/) {}
    /// The host's own setParameter call through the effect record; the
    /// plug-in's internal calls use setParameter directly.
    virtual void setParameterByHost (VstInt32 index, float value) { setParameter (index, value); }
    virtual float getParameter (VstInt32 /*index*/) { return 0.0f; }
    virtual void getParameterLabel (VstInt32 /*index*/, char* text) { *text = 0; }
    virtual void getParameterDisplay (VstInt32 /*index*/, char* text) { *text = 0; }
    virtual void getParameterName (VstInt32 /*index*/, char* text) { *text = 0; }
    virtual bool canParameterBeAutomated (VstInt32 /*index*/) { return true; }

    virtual void setProgram (VstInt32 program) { curProgram = program; }
    virtual VstInt32 getProgram() { return curProgram; }
    virtual void setProgramName (char* /*name*/) {}
    virtual void getProgramName (char* name) { *name = 0; }
    virtual bool getProgramNameIndexed (VstInt32 /*category*/, VstInt32 /*index*/, char* /*text*/) { return false; }

    virtual VstInt32 getChunk (void** /*data*/, bool /*isPreset*/) { return 0; }
    virtual VstInt32 setChunk (void* /*data*/, VstInt32 /*byteSize*/, bool /*isPreset*/) { return 0; }

    virtual bool getInputProperties (VstInt32 /*index*/, VstPinProperties* /*properties*/) { return false; }
    virtual bool getOutputProperties (VstInt32 /*index*/, VstPinProperties* /*properties*/) { return false; }
    virtual VstPlugCategory getPlugCategory();
    virtual bool getEffectName (char* /*name*/) { return false; }
    virtual bool getVendorString (char* /*text*/) { return false; }
    virtual bool getProductString (char* /*text*/) { return false; }
    virtual VstInt32 getVendorVersion() { return 0; }
    virtual VstIntPtr vendorSpecific (VstInt32 /*index*/, VstIntPtr /*value*/, void* /*ptr*/, float /*opt*/) { return 0; }
    virtual VstInt32 canDo (char* /*text*/) { return 0; }
    virtual VstInt32 getVstVersion() { return kVstVersion; }
    virtual VstInt32 getTailSize() { return 0; }
    virtual bool setBypass (bool /*onOff*/) { return false; }
    /// The host's idle calls (effIdle, and effEditIdle before the editor's
    /// idle), on a thread where the host may be called back. True asks for
    /// more effIdle calls.
    virtual bool idle() { return false; }
    virtual bool setProcessPrecision (VstInt32 precision) { return precision == kVstProcessPrecision32; }

    /// The dispatcher: one switch from opcode to the virtual functions above.
    virtual VstIntPtr dispatcher (VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt);

protected:
    VstInt32 curProgram = 0;

private:
    void setFlag (VstInt32 flag, bool on) noexcept { effect.flags = on ? (effect.flags | flag) : (effect.flags & ~flag); }

    static VstIntPtr VSTCALLBACK dispatchEntry (AEffect*, VstInt32, VstInt32, VstIntPtr, void*, float);
    static void VSTCALLBACK processEntry (AEffect*, float**, float**, VstInt32);
    static void VSTCALLBACK processReplacingEntry (AEffect*, float**, float**, VstInt32);
    static void VSTCALLBACK processDoubleEntry (AEffect*, double**, double**, VstInt32);
    static void VSTCALLBACK setParameterEntry (AEffect*, VstInt32, float);
    static float VSTCALLBACK getParameterEntry (AEffect*, VstInt32);

    AEffect effect {};
    audioMasterCallback hostCallback = nullptr;
    EditorBase* editor = nullptr;
    float sampleRate = 44100.0f;
    VstInt32 blockSize = 1024;
};
} // namespace vst2
