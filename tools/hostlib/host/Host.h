#pragma once
// A small VST 2.4 host of our own: loads a plug-in module with dlopen, calls
// its entry point with a host callback whose identity, version answer and time
// information the caller sets, records what the plug-in tells the host
// (automation, begin/end edit), and calls the dispatcher the way real hosts
// do. kelvor-render and the host-level tests are built on it.

#include "vst2/Abi.h"

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace host
{
class HostError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

/// A four-character code (plug-in ID, file format) as text for messages:
/// bytes that are not printable ASCII show as '?'.
std::string fourCharText (uint32_t code);

/// A loaded shared object; plug-ins created from it must be destroyed first.
class Module
{
public:
    /// Throws HostError with a readable message when the file cannot be loaded
    /// or has no VST 2.4 entry point.
    explicit Module (const std::string& path);
    ~Module();
    Module (const Module&) = delete;
    Module& operator= (const Module&) = delete;

    using EntryPoint = vst2::AEffect* (*) (vst2::audioMasterCallback);
    EntryPoint entryPoint() const noexcept { return entry; }
    const std::string& path() const noexcept { return file; }

private:
    std::string file;
    void* handle = nullptr;
    EntryPoint entry = nullptr;
};

struct AutomationEvent
{
    int index;
    float value;
};

struct EditEvent
{
    bool begin;
    int index;
};

class Host;

/// One plug-in instance; closing it (destructor) sends effClose.
class Plugin
{
public:
    /// `effect` was created by `host`, which outlives the plug-in.
    Plugin (Host& host, vst2::AEffect* effect);
    ~Plugin();
    Plugin (const Plugin&) = delete;
    Plugin& operator= (const Plugin&) = delete;

    vst2::AEffect* effect() const noexcept { return fx; }
    vst2::VstIntPtr dispatch (vst2::VstInt32 opcode, vst2::VstInt32 index = 0, vst2::VstIntPtr value = 0, void* ptr = nullptr,
                              float opt = 0.0f) const;

    int numParams() const noexcept { return fx->numParams; }
    std::string effectName() const;
    std::string vendor() const;
    std::string product() const;
    int vendorVersion() const;
    std::string parameterName (int index) const;
    std::string parameterDisplay (int index) const;
    std::string parameterLabel (int index) const;
    std::string programName() const;
    bool programNameIndexed (int index, std::string& name) const;
    int canDo (const std::string& what) const;
    bool inputProperties (int index, vst2::VstPinProperties& p) const;
    bool outputProperties (int index, vst2::VstPinProperties& p) const;

    void setParameter (int index, float value) const { fx->setParameter (fx, index, value); }
    float getParameter (int index) const { return fx->getParameter (fx, index); }
    void setProgram (int p) const { dispatch (vst2::effSetProgram, 0, p); }

    /// The usual start sequence: sample rate, block size, resume.
    void start (float sampleRate, int blockSize) const;
    void processReplacing (float** in, float** out, int frames) const { fx->processReplacing (fx, in, out, frames); }
    int processEvents (vst2::VstEvents* events) const { return (int) dispatch (vst2::effProcessEvents, 0, 0, events); }
    /// The state chunk (bank or preset request); empty when the plug-in gives none.
    std::vector<unsigned char> getChunk (bool preset) const;
    int setChunk (const void* data, int size, bool preset) const;

private:
    vst2::AEffect* fx;
};

class Host
{
public:
    Host();
    ~Host();
    Host (const Host&) = delete;
    Host& operator= (const Host&) = delete;

    // What the host answers.
    std::string vendor = "Tolvane Test Host";
    std::string product = "kelvor-host";
    vst2::VstIntPtr versionAnswer = 2400;
    bool timeInfoAvailable = true;
    vst2::VstTimeInfo timeInfo {};

    // What the plug-in told the host.
    std::vector<AutomationEvent> automation;
    std::vector<EditEvent> edits;
    int displayUpdates = 0;    ///< audioMasterUpdateDisplay calls
    bool idleRequested = false; ///< the plug-in asked for effIdle calls (audioMasterNeedIdle)

    /// Calls the module's entry point; null when it declines (e.g. version 0).
    std::unique_ptr<Plugin> instantiate (const Module& module);

    /// Sets tempo (BPM), sample rate and the playing bit of the time info.
    void setTransport (double tempo, double sampleRate, bool playing);

    vst2::VstIntPtr answer (vst2::AEffect* effect, vst2::VstInt32 opcode, vst2::VstInt32 index, vst2::VstIntPtr value, void* ptr,
                            float opt);

private:
    static vst2::VstIntPtr VSTCALLBACK callback (vst2::AEffect*, vst2::VstInt32, vst2::VstInt32, vst2::VstIntPtr, void*, float);
};

/// Builds a VstEvents list of short MIDI events that stays valid while it lives.
class MidiEventList
{
public:
    void add (int deltaFrames, unsigned char status, unsigned char data1, unsigned char data2);
    void clear();
    vst2::VstEvents* events();
    std::size_t size() const noexcept { return midi.size(); }

private:
    std::vector<vst2::VstMidiEvent> midi;
    std::vector<unsigned char> storage;
};
} // namespace host
