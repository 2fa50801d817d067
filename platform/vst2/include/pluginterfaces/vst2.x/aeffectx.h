/*
 * KELVOR's own description of the VST 2.4 extension structures: events and
 * MIDI, time information, pins and speaker arrangements, parameter properties
 * and key codes. Same rules as aeffect.h: plain C, no includes, safe to
 * include inside a namespace.
 */
#ifndef KELVOR_VST2_AEFFECTX_H
#define KELVOR_VST2_AEFFECTX_H

#include "aeffect.h"

/* ---- events ---- */

enum VstEventTypes
{
    /* Types start at 1. A reader checks type before casting a VstEvent pointer to the matching
       concrete event. */
    kVstMidiType = 1,
    kVstAudioType,
    kVstVideoType,
    kVstParameterType,
    kVstTriggerType,
    kVstSysExType
};

/* A generic event; every concrete event starts with these four fields. */
struct VstEvent
{
    /* Four ints plus 16 data bytes make 32 bytes, the same size as VstMidiEvent. */
    VstInt32 type;
    VstInt32 byteSize;
    VstInt32 deltaFrames;
    VstInt32 flags;
    char data[16];
};

/* The list handed to effProcessEvents / audioMasterProcessEvents; numEvents
   pointers follow in place of the two declared ones. */
struct VstEvents
{
    /* numEvents sits at 0 and reserved is aligned to 8, which puts events at offset 16 as Abi.h
       asserts. A list of 5 events therefore needs 16 + 5 × 8 = 56 bytes. */
    VstInt32 numEvents;
    VstIntPtr reserved;
    VstEvent* events[2];
};

enum VstMidiEventFlags
{
    kVstMidiEventIsRealtime = 1 << 0
};

/* A short MIDI message (32 bytes). */
struct VstMidiEvent
{
    /* Six ints (24 bytes) plus eight chars give the 32 bytes asserted in Abi.h. */
    VstInt32 type;
    VstInt32 byteSize;
    VstInt32 deltaFrames;
    VstInt32 flags;
    VstInt32 noteLength;
    VstInt32 noteOffset;
    char midiData[4];
    char detune;
    char noteOffVelocity;
    char reserved1;
    char reserved2;
};

struct VstMidiSysexEvent
{
    /* Five ints take 20 bytes and padding puts resvd1 at 24, so sysexDump sits at 32 and the event
       is 48 bytes. dumpBytes counts the bytes behind sysexDump. */
    VstInt32 type;
    VstInt32 byteSize;
    VstInt32 deltaFrames;
    VstInt32 flags;
    VstInt32 dumpBytes;
    VstIntPtr resvd1;
    char* sysexDump;
    VstIntPtr resvd2;
};

/* ---- time information (audioMasterGetTime) ---- */

struct VstTimeInfo
{
    /* Eight doubles (64 bytes) and six ints (24 bytes) give the 88 bytes asserted in Abi.h. */
    double samplePos;
    double sampleRate;
    double nanoSeconds;
    double ppqPos;
    double tempo;
    double barStartPos;
    double cycleStartPos;
    double cycleEndPos;
    VstInt32 timeSigNumerator;
    VstInt32 timeSigDenominator;
    VstInt32 smpteOffset;
    VstInt32 smpteFrameRate;
    VstInt32 samplesToNextClock;
    VstInt32 flags;
};

enum VstTimeInfoFlags
{
    /* A field guarded by a Valid bit is meaningful only while that bit is set. For example, tempo
       counts only when 1 << 10, which is 1024, is present in flags. */
    kVstTransportChanged = 1,
    kVstTransportPlaying = 1 << 1,
    kVstTransportCycleActive = 1 << 2,
    kVstTransportRecording = 1 << 3,
    kVstAutomationWriting = 1 << 6,
    kVstAutomationReading = 1 << 7,
    kVstNanosValid = 1 << 8,
    kVstPpqPosValid = 1 << 9,
    kVstTempoValid = 1 << 10,
    kVstBarsValid = 1 << 11,
    kVstCyclePosValid = 1 << 12,
    kVstTimeSigValid = 1 << 13,
    kVstSmpteValid = 1 << 14,
    kVstClockValid = 1 << 15
};

enum VstSmpteFrameRate
{
    /* Explicit values keep the gap after 7, so kVstSmpte239fps is 10. */
    kVstSmpte24fps = 0,
    kVstSmpte25fps = 1,
    kVstSmpte2997fps = 2,
    kVstSmpte30fps = 3,
    kVstSmpte2997dfps = 4,
    kVstSmpte30dfps = 5,
    kVstSmpteFilm16mm = 6,
    kVstSmpteFilm35mm = 7,
    kVstSmpte239fps = 10,
    kVstSmpte249fps = 11,
    kVstSmpte599fps = 12,
    kVstSmpte60fps = 13
};

/* ---- host and plug-in properties ---- */

enum VstProcessLevels
{
    kVstProcessLevelUnknown = 0,
    kVstProcessLevelUser,
    kVstProcessLevelRealtime,
    kVstProcessLevelPrefetch,
    kVstProcessLevelOffline
};

enum VstAutomationStates
{
    kVstAutomationUnsupported = 0,
    kVstAutomationOff,
    kVstAutomationRead,
    kVstAutomationWrite,
    kVstAutomationReadWrite
};

enum VstProcessPrecision
{
    /* Effect::setProcessPrecision accepts only 32 unless it is overridden, so a request for 64-bit
       processing answers 0. */
    kVstProcessPrecision32 = 0,
    kVstProcessPrecision64
};

enum VstPlugCategory
{
    /* Effect::getPlugCategory answers only 2 (synth) or 0 (unknown). kPlugCategMaxCount is a count
       and not a category. */
    kPlugCategUnknown = 0,
    kPlugCategEffect,
    kPlugCategSynth,
    kPlugCategAnalysis,
    kPlugCategMastering,
    kPlugCategSpacializer,
    kPlugCategRoomFx,
    kPlugSurroundFx,
    kPlugCategRestoration,
    kPlugCategOfflineProcess,
    kPlugCategShell,
    kPlugCategGenerator,
    kPlugCategMaxCount
};

enum
{
    kVstMaxNameLen = 64,
    kVstMaxLabelLen = 64,
    kVstMaxShortLabelLen = 8,
    kVstMaxCategLabelLen = 24,
    kVstMaxFileNameLen = 100
};

struct VstParameterProperties
{
    /* Three floats (12 bytes), a 64-byte label, five ints (20 bytes), an 8-byte short label, four
       shorts (8 bytes), a 24-byte category label and 16 bytes of padding total 152 bytes. The
       label sizes match the constants above. */
    float stepFloat;
    float smallStepFloat;
    float largeStepFloat;
    char label[64];
    VstInt32 flags;
    VstInt32 minInteger;
    VstInt32 maxInteger;
    VstInt32 stepInteger;
    VstInt32 largeStepInteger;
    char shortLabel[8];
    VstInt16 displayIndex;
    VstInt16 category;
    VstInt16 numParametersInCategory;
    VstInt16 reserved;
    char categoryLabel[24];
    char future[16];
};

/* ---- pins and speakers ---- */

enum VstPinPropertiesFlags
{
    /* Bits combine: an active stereo pin has flags 1 | 2 = 3. */
    kVstPinIsActive = 1 << 0,
    kVstPinIsStereo = 1 << 1,
    kVstPinUseSpeaker = 1 << 2
};

struct VstPinProperties
{
    /* 64 + 4 + 4 + 8 + 48 bytes give the 128 asserted in Abi.h. */
    char label[64];
    VstInt32 flags;
    VstInt32 arrangementType;
    char shortLabel[8];
    char future[48];
};

struct VstSpeakerProperties
{
    /* Four floats (16 bytes), a 64-byte name, an int and 28 bytes of padding make 112 bytes. */
    float azimuth;
    float elevation;
    float radius;
    float reserved;
    char name[64];
    VstInt32 type;
    char future[28];
};

struct VstSpeakerArrangement
{
    /* Two ints plus eight speakers make 8 + 8 × 112 = 904 bytes. */
    VstInt32 type;
    VstInt32 numChannels;
    VstSpeakerProperties speakers[8];
};

enum VstSpeakerType
{
    /* kSpeakerM restarts the count at 0 after the explicit undefined value. kSpeakerCs aliases
       kSpeakerS (9), so counting continues from it and kSpeakerSl is 10. */
    kSpeakerUndefined = 0x7fffffff,
    kSpeakerM = 0,
    kSpeakerL,
    kSpeakerR,
    kSpeakerC,
    kSpeakerLfe,
    kSpeakerLs,
    kSpeakerRs,
    kSpeakerLc,
    kSpeakerRc,
    kSpeakerS,
    kSpeakerCs = kSpeakerS,
    kSpeakerSl,
    kSpeakerSr,
    kSpeakerTm,
    kSpeakerTfl,
    kSpeakerTfc,
    kSpeakerTfr,
    kSpeakerTrl,
    kSpeakerTrc,
    kSpeakerTrr,
    kSpeakerLfe2
};

enum VstSpeakerArrangementType
{
    /* The two negative values sit before mono, which is 0. */
    kSpeakerArrUserDefined = -2,
    kSpeakerArrEmpty = -1,
    kSpeakerArrMono = 0,
    kSpeakerArrStereo,
    kSpeakerArrStereoSurround,
    kSpeakerArrStereoCenter,
    kSpeakerArrStereoSide,
    kSpeakerArrStereoCLfe,
    kSpeakerArr30Cine,
    kSpeakerArr30Music,
    kSpeakerArr31Cine,
    kSpeakerArr31Music,
    kSpeakerArr40Cine,
    kSpeakerArr40Music,
    kSpeakerArr41Cine,
    kSpeakerArr41Music,
    kSpeakerArr50,
    kSpeakerArr51,
    kSpeakerArr60Cine,
    kSpeakerArr60Music,
    kSpeakerArr61Cine,
    kSpeakerArr61Music,
    kSpeakerArr70Cine,
    kSpeakerArr70Music,
    kSpeakerArr71Cine,
    kSpeakerArr71Music,
    kSpeakerArr80Cine,
    kSpeakerArr80Music,
    kSpeakerArr81Cine,
    kSpeakerArr81Music,
    kSpeakerArr102,
    kNumSpeakerArr
};

/* ---- keyboard (effEditKeyDown / effEditKeyUp) ---- */

struct VstKeyCode
{
    /* The dispatcher fills this from the call's index, value and opt. The 6 bytes of fields are
       padded to 8. */
    VstInt32 character;
    unsigned char virt;
    unsigned char modifier;
};

enum VstVirtualKey
{
    /* Counting starts at 1 and runs on, so VKEY_F1 is 40 and VKEY_EQUALS is 57. Every value fits
       in the virt byte. */
    VKEY_BACK = 1, VKEY_TAB, VKEY_CLEAR, VKEY_RETURN, VKEY_PAUSE, VKEY_ESCAPE, VKEY_SPACE,
    VKEY_NEXT, VKEY_END, VKEY_HOME, VKEY_LEFT, VKEY_UP, VKEY_RIGHT, VKEY_DOWN,
    VKEY_PAGEUP, VKEY_PAGEDOWN, VKEY_SELECT, VKEY_PRINT, VKEY_ENTER, VKEY_SNAPSHOT,
    VKEY_INSERT, VKEY_DELETE, VKEY_HELP,
    VKEY_NUMPAD0, VKEY_NUMPAD1, VKEY_NUMPAD2, VKEY_NUMPAD3, VKEY_NUMPAD4,
    VKEY_NUMPAD5, VKEY_NUMPAD6, VKEY_NUMPAD7, VKEY_NUMPAD8, VKEY_NUMPAD9,
    VKEY_MULTIPLY, VKEY_ADD, VKEY_SEPARATOR, VKEY_SUBTRACT, VKEY_DECIMAL, VKEY_DIVIDE,
    VKEY_F1, VKEY_F2, VKEY_F3, VKEY_F4, VKEY_F5, VKEY_F6, VKEY_F7, VKEY_F8,
    VKEY_F9, VKEY_F10, VKEY_F11, VKEY_F12,
    VKEY_NUMLOCK, VKEY_SCROLL, VKEY_SHIFT, VKEY_CONTROL, VKEY_ALT, VKEY_EQUALS
};

enum VstModifierKey
{
    /* Modifiers combine as bits: shift with control is 1 | 8 = 9. */
    MODIFIER_SHIFT = 1 << 0,
    MODIFIER_ALTERNATE = 1 << 1,
    MODIFIER_COMMAND = 1 << 2,
    MODIFIER_CONTROL = 1 << 3
};

#endif
