/*
 * Connects the VST 2.4 effect record to a C++ object. The static entry points stored in the record
 * recover the Effect from the record's object field and forward each call to a virtual function,
 * and the dispatcher switch maps opcodes onto the overridable handlers. Requests going the other
 * way pass through callHost, which hands the record back to the host as the first argument. The
 * constructor must run before the record is handed out, because it installs the entry points and
 * the back-pointer; effClose ends the object's life inside dispatchEntry.
 */
#include "vst2/Effect.h"

#include "vst2/EditorBase.h"

#include <cstring>

namespace vst2
{
// The record starts value-initialised, so flags are zero and abilities such as replacing
// processing stay off until the derived class turns them on through the setters. The defaults set
// here are one input, two outputs and an ioRatio of 1.
Effect::Effect (audioMasterCallback host, VstInt32 numPrograms, VstInt32 numParams) : hostCallback (host)
{
    effect.magic = kEffectMagic;
    effect.dispatcher = &Effect::dispatchEntry;
    effect.process = &Effect::processEntry;
    effect.setParameter = &Effect::setParameterEntry;
    effect.getParameter = &Effect::getParameterEntry;
    effect.processReplacing = &Effect::processReplacingEntry;
    effect.processDoubleReplacing = &Effect::processDoubleEntry;
    effect.numPrograms = numPrograms;
    effect.numParams = numParams;
    effect.numInputs = 1;
    effect.numOutputs = 2;
    effect.ioRatio = 1.0f;
    // fromAeffect reads this back-pointer. While it is null, every entry point finds no object and
    // does nothing.
    effect.object = this;
    effect.version = 1;
}

Effect::~Effect() = default;

// The editor flag follows whether the pointer is null, so passing null withdraws the editor from
// the host. The effect only stores the pointer and never deletes it.
void Effect::setEditor (EditorBase* e) noexcept
{
    editor = e;
    setFlag (effFlagsHasEditor, e != nullptr);
}

// Answers 0 when there is no host. The const_cast is needed only because the host callback's
// signature takes a non-const record.
VstIntPtr Effect::callHost (VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) const
{
    if (hostCallback == nullptr)
        return 0;
    return hostCallback (const_cast<AEffect*> (&effect), opcode, index, value, ptr, opt);
}

// Answers 0 only when there is no host callback at all, which keeps "no host" apart from a host
// that answers 0 (mapped to 1 below). A host answering 2400 yields 2400.
VstInt32 Effect::getMasterVersion() const
{
    if (hostCallback == nullptr)
        return 0;
    const VstIntPtr v = callHost (audioMasterVersion);
    return v == 0 ? 1 : (VstInt32) v; // a host that answers 0 to the version query is a 1.0 host
}

// The host returns the pointer inside the integer result, so a 0 answer, or no host, becomes a
// null pointer.
VstTimeInfo* Effect::getTimeInfo (VstInt32 filter) const
{
    return reinterpret_cast<VstTimeInfo*> (callHost (audioMasterGetTime, 0, filter));
}

// The buffer is cleared first, so a host that does not answer leaves an empty string behind rather
// than stale bytes.
bool Effect::getHostVendorString (char* text) const
{
    *text = 0;
    return callHost (audioMasterGetVendorString, 0, 0, text) != 0;
}

bool Effect::getHostProductString (char* text) const
{
    *text = 0;
    return callHost (audioMasterGetProductString, 0, 0, text) != 0;
}

// The plug-in's own value is set first, and then the host is told. The new value travels in the
// float opt argument.
void Effect::setParameterAutomated (VstInt32 index, float value)
{
    setParameter (index, value);
    callHost (audioMasterAutomate, index, 0, nullptr, value);
}

// True only when the host answers with a nonzero value. Without a host this is always false.
bool Effect::beginEdit (VstInt32 index)
{
    return callHost (audioMasterBeginEdit, index) != 0;
}

bool Effect::endEdit (VstInt32 index)
{
    return callHost (audioMasterEndEdit, index) != 0;
}

// The synth flag maps to the synth category; every other effect reports unknown rather than
// effect.
VstPlugCategory Effect::getPlugCategory()
{
    return (effect.flags & effFlagsIsSynth) ? kPlugCategSynth : kPlugCategUnknown;
}

// ptr is viewed as a char buffer for the string opcodes, and each of those checks it for null
// before writing. Opcodes that are not listed fall to the default case and answer 0.
VstIntPtr Effect::dispatcher (VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
    char* text = static_cast<char*> (ptr);
    switch (opcode)
    {
        case effOpen: open(); return 0;
        case effClose: close(); return 0;
        // Out-of-range programs are ignored. For example, with 5 programs, a value of 5 or -1
        // leaves the current program unchanged, and the answer is 0 either way.
        case effSetProgram:
            if (value >= 0 && value < effect.numPrograms)
                setProgram ((VstInt32) value);
            return 0;
        case effGetProgram: return getProgram();
        case effSetProgramName: if (text) setProgramName (text); return 0;
        case effGetProgramName: if (text) getProgramName (text); return 0;
        case effGetParamLabel: if (text) getParameterLabel (index, text); return 0;
        case effGetParamDisplay: if (text) getParameterDisplay (index, text); return 0;
        case effGetParamName: if (text) getParameterName (index, text); return 0;
        case effSetSampleRate: setSampleRate (opt); return 0;
        case effSetBlockSize: setBlockSize ((VstInt32) value); return 0;
        case effMainsChanged:
            if (value == 0) suspend(); else resume();
            return 0;

        // getRect stores a pointer to the editor's own rectangle into *ptr, and the host reads the
        // size through that pointer.
        case effEditGetRect:
            if (editor == nullptr || ptr == nullptr) return 0;
            return editor->getRect (static_cast<ERect**> (ptr)) ? 1 : 0;
        case effEditOpen: return editor != nullptr && editor->open (ptr) ? 1 : 0;
        case effEditClose: if (editor) editor->close(); return 0;
        // The effect's idle result is discarded here. Only effIdle reports it back to the host.
        case effEditIdle:
            idle();
            if (editor) editor->idle();
            return 0;
        case effIdle: return idle() ? 1 : 0;
        case effEditKeyDown:
        case effEditKeyUp:
        {
            if (editor == nullptr) return 0;
            // index becomes the character, value is narrowed to the virtual-key byte and opt to
            // the modifier byte. For example, opt 9.0f gives modifier 9, which is shift plus
            // control.
            VstKeyCode key { index, (unsigned char) value, (unsigned char) opt };
            return (opcode == effEditKeyDown ? editor->onKeyDown (key) : editor->onKeyUp (key)) ? 1 : 0;
        }
        case effSetEditKnobMode: return editor != nullptr && editor->setKnobMode ((VstInt32) value) ? 1 : 0;

        case effIdentify: return fourCC ("NvEf");
        // A nonzero index means a preset rather than a bank. The answer is the byte size, and *ptr
        // receives the data pointer.
        case effGetChunk: return ptr ? getChunk (static_cast<void**> (ptr), index != 0) : 0;
        case effSetChunk: return setChunk (ptr, (VstInt32) value, index != 0);
        case effProcessEvents: return processEvents (static_cast<VstEvents*> (ptr));
        case effCanBeAutomated: return canParameterBeAutomated (index) ? 1 : 0;
        case effGetProgramNameIndexed: return text && getProgramNameIndexed ((VstInt32) value, index, text) ? 1 : 0;
        case effGetInputProperties:
            return ptr && getInputProperties (index, static_cast<VstPinProperties*> (ptr)) ? 1 : 0;
        case effGetOutputProperties:
            return ptr && getOutputProperties (index, static_cast<VstPinProperties*> (ptr)) ? 1 : 0;
        case effGetPlugCategory: return getPlugCategory();
        case effSetBlockSizeAndSampleRate:
            setBlockSize ((VstInt32) value);
            setSampleRate (opt);
            return 0;
        case effSetBypass: return setBypass (value != 0) ? 1 : 0;
        case effGetEffectName: return text && getEffectName (text) ? 1 : 0;
        case effGetVendorString: return text && getVendorString (text) ? 1 : 0;
        case effGetProductString: return text && getProductString (text) ? 1 : 0;
        case effGetVendorVersion: return getVendorVersion();
        case effVendorSpecific: return vendorSpecific (index, value, ptr, opt);
        case effCanDo: return text ? canDo (text) : 0;
        case effGetTailSize: return getTailSize();
        case effGetVstVersion: return getVstVersion();
        case effKeysRequired: return 1; // keys are wanted (the answer is inverted for old hosts)
        case effSetProcessPrecision: return setProcessPrecision ((VstInt32) value) ? 1 : 0;
        case effGetNumMidiInputChannels: return 0;
        case effGetNumMidiOutputChannels: return 0;
        default: return 0;
    }
}

// For effClose, the dispatcher runs close() while the object is still whole, then the object is
// deleted through its virtual destructor. The record is a member of the object, so the host must
// not touch the AEffect after this returns 1.
VstIntPtr VSTCALLBACK Effect::dispatchEntry (AEffect* e, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
    Effect* self = fromAeffect (e);
    if (self == nullptr)
        return 0;
    if (opcode == effClose)
    {
        // The host gives the record up: close, then destroy the effect.
        self->dispatcher (opcode, index, value, ptr, opt);
        delete self;
        return 1;
    }
    return self->dispatcher (opcode, index, value, ptr, opt);
}

// Calls made through a null record or a record without an object are dropped silently.
void VSTCALLBACK Effect::processEntry (AEffect* e, float** in, float** out, VstInt32 n)
{
    if (Effect* self = fromAeffect (e)) self->process (in, out, n);
}

void VSTCALLBACK Effect::processReplacingEntry (AEffect* e, float** in, float** out, VstInt32 n)
{
    if (Effect* self = fromAeffect (e)) self->processReplacing (in, out, n);
}

void VSTCALLBACK Effect::processDoubleEntry (AEffect* e, double** in, double** out, VstInt32 n)
{
    if (Effect* self = fromAeffect (e)) self->processDoubleReplacing (in, out, n);
}

// Host calls go through setParameterByHost so a derived class can tell them apart from its own
// setParameter calls.
void VSTCALLBACK Effect::setParameterEntry (AEffect* e, VstInt32 index, float value)
{
    if (Effect* self = fromAeffect (e)) self->setParameterByHost (index, value);
}

// Answers 0.0f when no object is attached.
float VSTCALLBACK Effect::getParameterEntry (AEffect* e, VstInt32 index)
{
    Effect* self = fromAeffect (e);
    return self ? self->getParameter (index) : 0.0f;
}
} // namespace vst2
