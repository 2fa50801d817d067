/*
 * KELVOR's own description of the VST 2.4 binary interface: the effect record,
 * the two dispatch tables and their opcodes. Written from the published binary
 * layout (x86-64, natural alignment); nothing here is taken from any SDK.
 *
 * The file deliberately includes no other header and defines only plain C
 * types, so that it can be included inside a namespace: KELVOR includes it in
 * `namespace vst2` (see vst2/Abi.h) and JUCE's VST 2 hosting includes it in
 * `namespace Vst2`. Identifiers follow the names that hosting code expects.
 */
#ifndef KELVOR_VST2_AEFFECT_H
#define KELVOR_VST2_AEFFECT_H

#ifndef VSTCALLBACK
#define VSTCALLBACK
#endif

/* On the targeted x86-64 platforms, short is 16 bits, int is 32 bits and long long is 64 bits. */
typedef short VstInt16;
typedef int VstInt32;
typedef long long VstInt64;
/* __INTPTR_TYPE__ is the compiler's predefined signed pointer-sized integer, so a pointer fits in
   the value argument and in dispatcher results (as with audioMasterGetTime). */
typedef __INTPTR_TYPE__ VstIntPtr;

/* Declared ahead because every callback type below takes the record as its first argument. */
struct AEffect;

/* The host function the plug-in calls. Its shape matches the dispatcher, and the meaning of index,
   value, ptr and opt depends on the opcode. */
typedef VstIntPtr (VSTCALLBACK *audioMasterCallback)(AEffect* effect, VstInt32 opcode, VstInt32 index,
                                                     VstIntPtr value, void* ptr, float opt);
typedef VstIntPtr (VSTCALLBACK *AEffectDispatcherProc)(AEffect* effect, VstInt32 opcode, VstInt32 index,
                                                       VstIntPtr value, void* ptr, float opt);
typedef void (VSTCALLBACK *AEffectProcessProc)(AEffect* effect, float** inputs, float** outputs,
                                               VstInt32 sampleFrames);
typedef void (VSTCALLBACK *AEffectProcessDoubleProc)(AEffect* effect, double** inputs, double** outputs,
                                                     VstInt32 sampleFrames);
typedef void (VSTCALLBACK *AEffectSetParameterProc)(AEffect* effect, VstInt32 index, float parameter);
typedef float (VSTCALLBACK *AEffectGetParameterProc)(AEffect* effect, VstInt32 index);

/* 'VstP', the first field of every effect record. */
enum { kEffectMagic = 0x56737450 };

/* The effect record a plug-in's entry point returns (192 bytes on x86-64). */
struct AEffect
{
    /* On x86-64, magic takes bytes 0 to 3 and 4 bytes of padding put dispatcher at 8. The four
       procs end at 40, the five ints run to 60, and padding puts resvd1 at 64. The fields after
       that bring object to 96, uniqueID to 112 and processReplacing to 120, which is what Abi.h
       asserts. */
    VstInt32 magic;
    AEffectDispatcherProc dispatcher;
    AEffectProcessProc process;              /* legacy accumulating process */
    AEffectSetParameterProc setParameter;
    AEffectGetParameterProc getParameter;
    VstInt32 numPrograms;
    VstInt32 numParams;
    VstInt32 numInputs;
    VstInt32 numOutputs;
    /* A bit set of VstAEffectFlags, changed by Effect::setFlag. */
    VstInt32 flags;
    VstIntPtr resvd1;
    VstIntPtr resvd2;
    VstInt32 initialDelay;
    VstInt32 realQualities;
    VstInt32 offQualities;
    float ioRatio;
    /* Effect stores itself here; user is not touched by the shown code. */
    void* object;
    void* user;
    VstInt32 uniqueID;
    VstInt32 version;
    AEffectProcessProc processReplacing;
    AEffectProcessDoubleProc processDoubleReplacing;
    /* Padding that takes the record from 136 to 192 bytes. */
    char future[56];
};

enum VstAEffectFlags
{
    effFlagsHasEditor = 1 << 0,
    effFlagsHasClip = 1 << 1,
    effFlagsHasVu = 1 << 2,
    effFlagsCanMono = 1 << 3,
    effFlagsCanReplacing = 1 << 4,
    effFlagsProgramChunks = 1 << 5,
    effFlagsIsSynth = 1 << 8,
    effFlagsNoSoundInStop = 1 << 9,
    effFlagsExtIsAsync = 1 << 10,
    effFlagsExtHasBuffer = 1 << 11,
    effFlagsCanDoubleReplacing = 1 << 12
};

/* Host callback opcodes (plug-in -> host). */
enum AudioMasterOpcodes
{
    /* The values count up from 0 with no explicit numbers, so inserting or removing an entry
       shifts every later opcode. The spot comments such as 43 for audioMasterBeginEdit serve as
       checks. */
    audioMasterAutomate = 0,
    audioMasterVersion,
    audioMasterCurrentId,
    audioMasterIdle,
    audioMasterPinConnected,
    /* Holds slot 5 so that later opcodes keep their numbers. */
    audioMasterUnused5,
    audioMasterWantMidi,
    audioMasterGetTime,
    audioMasterProcessEvents,
    audioMasterSetTime,
    audioMasterTempoAt,
    audioMasterGetNumAutomatableParameters,
    audioMasterGetParameterQuantization,
    audioMasterIOChanged,
    audioMasterNeedIdle,
    audioMasterSizeWindow,
    audioMasterGetSampleRate,
    audioMasterGetBlockSize,
    audioMasterGetInputLatency,
    audioMasterGetOutputLatency,
    audioMasterGetPreviousPlug,
    audioMasterGetNextPlug,
    audioMasterWillReplaceOrAccumulate,
    audioMasterGetCurrentProcessLevel,
    audioMasterGetAutomationState,
    audioMasterOfflineStart,
    audioMasterOfflineRead,
    audioMasterOfflineWrite,
    audioMasterOfflineGetCurrentPass,
    audioMasterOfflineGetCurrentMetaPass,
    audioMasterSetOutputSampleRate,
    audioMasterGetOutputSpeakerArrangement,
    audioMasterGetVendorString,      /* 32 */
    audioMasterGetProductString,     /* 33 */
    audioMasterGetVendorVersion,
    audioMasterVendorSpecific,
    audioMasterSetIcon,
    audioMasterCanDo,
    audioMasterGetLanguage,
    audioMasterOpenWindow,
    audioMasterCloseWindow,
    audioMasterGetDirectory,
    audioMasterUpdateDisplay,
    audioMasterBeginEdit,            /* 43 */
    audioMasterEndEdit,              /* 44 */
    audioMasterOpenFileSelector,
    audioMasterCloseFileSelector,
    audioMasterEditFile,
    audioMasterGetChunkFile,
    audioMasterGetInputSpeakerArrangement
};

/* Effect dispatcher opcodes (host -> plug-in). */
enum AEffectOpcodes
{
    /* Numbered implicitly from 0 like the host opcodes. Entries the dispatcher ignores, such as
       effGetVu, still have to stay so that effGetChunk remains 23. */
    effOpen = 0,
    effClose,
    effSetProgram,
    effGetProgram,
    effSetProgramName,
    effGetProgramName,
    effGetParamLabel,
    effGetParamDisplay,
    effGetParamName,                 /* 8 */
    effGetVu,
    effSetSampleRate,
    effSetBlockSize,
    effMainsChanged,
    effEditGetRect,
    effEditOpen,
    effEditClose,
    effEditDraw,
    effEditMouse,
    effEditKey,
    effEditIdle,
    effEditTop,
    effEditSleep,
    effIdentify,
    effGetChunk,                     /* 23 */
    effSetChunk,                     /* 24 */
    effProcessEvents,
    effCanBeAutomated,
    effString2Parameter,
    effGetNumProgramCategories,
    effGetProgramNameIndexed,
    effCopyProgram,
    effConnectInput,
    effConnectOutput,
    effGetInputProperties,
    effGetOutputProperties,
    effGetPlugCategory,
    effGetCurrentPosition,
    effGetDestinationBuffer,
    effOfflineNotify,
    effOfflinePrepare,
    effOfflineRun,
    effProcessVarIo,
    effSetSpeakerArrangement,
    effSetBlockSizeAndSampleRate,
    effSetBypass,
    effGetEffectName,
    effGetErrorText,
    effGetVendorString,
    effGetProductString,
    effGetVendorVersion,
    effVendorSpecific,
    effCanDo,
    effGetTailSize,
    effIdle,
    effGetIcon,
    effSetViewPosition,
    effGetParameterProperties,
    effKeysRequired,
    effGetVstVersion,
    effEditKeyDown,
    effEditKeyUp,
    effSetEditKnobMode,
    effGetMidiProgramName,
    effGetCurrentMidiProgram,
    effGetMidiProgramCategory,
    effHasMidiProgramsChanged,
    effGetMidiKeyName,
    effBeginSetProgram,
    effEndSetProgram,
    effGetSpeakerArrangement,
    effShellGetNextPlugin,
    effStartProcess,
    effStopProcess,
    effSetTotalSampleToProcess,
    effSetPanLaw,
    effBeginLoadBank,
    effBeginLoadProgram,
    effSetProcessPrecision,
    effGetNumMidiInputChannels,
    effGetNumMidiOutputChannels
};

enum
{
    /* Passed as maxLen to copyString, these keep answers within buffers of this size. For example,
       8 allows at most 7 characters plus the terminator. */
    kVstMaxProgNameLen = 24,
    kVstMaxParamStrLen = 8,
    kVstMaxVendorStrLen = 64,
    kVstMaxProductStrLen = 64,
    kVstMaxEffectNameLen = 32
};

/* The editor rectangle answered to effEditGetRect. */
struct ERect
{
    /* Four 16-bit edges in 8 bytes; the width is right minus left and the height is bottom minus
       top. */
    VstInt16 top;
    VstInt16 left;
    VstInt16 bottom;
    VstInt16 right;
};

#endif
