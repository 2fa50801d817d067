/*
 * Hosts VST 2.4 plug-ins: Module loads a library and finds its entry point, Host calls that entry
 * point to create a Plugin and answers the plug-in's callbacks, Plugin forwards requests to the
 * effect's dispatcher, and MidiEventList packs MIDI into a VstEvents list. Host keeps what
 * plug-ins report through callbacks (automation, begin and end of edits, display updates, idle
 * requests) and serves a shared VstTimeInfo. instantiate must finish, setting the record's back
 * pointer and sending effOpen, before the plugin is used; start sends sample rate and block size
 * before switching it on, and destroying a Plugin switches it off before closing it.
 */
#include "host/Host.h"

#include "host/DynamicLibrary.h"

#include <cstring>

namespace host
{
namespace
{
// The callback has no user pointer. Once a plug-in is created its record's
// resvd1 field (reserved for the host) points to the Host; while the entry
// point runs, the record does not exist yet, so the host being asked is
// remembered per thread for the duration of that call.
thread_local Host* hostInConstruction = nullptr;

// The zeroed 256-byte buffer has its last byte forced to 0, so a plug-in that fills it without a
// terminator still gives a bounded string.
std::string textAnswer (const Plugin& p, vst2::VstInt32 opcode, vst2::VstInt32 index = 0)
{
    char buffer[256] = {};
    p.dispatch (opcode, index, 0, buffer);
    buffer[sizeof (buffer) - 1] = 0;
    return buffer;
}
} // namespace

// Bytes are taken most significant first, so 0x41424344 gives "ABCD"; any byte outside printable
// ASCII becomes '?'.
std::string fourCharText (uint32_t code)
{
    std::string s;
    for (int shift = 24; shift >= 0; shift -= 8)
    {
        const char c = (char) ((code >> shift) & 0xFF);
        s.push_back (c >= 32 && c < 127 ? c : '?');
    }
    return s;
}

Module::Module (const std::string& path) : file (path)
{
    std::string why;
    handle = openLibrary (path, why);
    if (handle == nullptr)
        throw HostError ("cannot load plug-in \"" + path + "\": " + why);
    entry = reinterpret_cast<EntryPoint> (findSymbol (handle, "VSTPluginMain"));
    if (entry == nullptr)
        entry = reinterpret_cast<EntryPoint> (findSymbol (handle, "main"));
    if (entry == nullptr)
    {
        // The handle is released here because a constructor that throws never reaches the
        // destructor.
        closeLibrary (handle);
        throw HostError ("\"" + path + "\" is not a VST 2.4 plug-in (no VSTPluginMain)");
    }
}

Module::~Module()
{
    if (handle != nullptr)
        closeLibrary (handle);
}

Host::Host()
{
    // Defaults of 44100 Hz, 120 BPM and 4/4, with the transport stopped until setTransport says
    // otherwise.
    timeInfo.sampleRate = 44100.0;
    timeInfo.tempo = 120.0;
    timeInfo.timeSigNumerator = 4;
    timeInfo.timeSigDenominator = 4;
    timeInfo.flags = vst2::kVstTempoValid | vst2::kVstPpqPosValid | vst2::kVstTimeSigValid;
}

Host::~Host() = default;

void Host::setTransport (double tempo, double sampleRate, bool playing)
{
    timeInfo.tempo = tempo;
    timeInfo.sampleRate = sampleRate;
    // Only the playing bit changes; the valid flags set in the constructor stay.
    if (playing)
        timeInfo.flags |= vst2::kVstTransportPlaying;
    else
        timeInfo.flags &= ~vst2::kVstTransportPlaying;
}

std::unique_ptr<Plugin> Host::instantiate (const Module& module)
{
    // The previous value is restored afterwards, so a nested instantiate on the same thread leaves
    // the outer one's host in place.
    Host* previous = hostInConstruction;
    hostInConstruction = this;
    vst2::AEffect* effect = module.entryPoint() (&Host::callback);
    hostInConstruction = previous;
    // A null record is returned as nullptr rather than thrown.
    if (effect == nullptr)
        return nullptr;
    if (effect->magic != vst2::kEffectMagic)
        throw HostError ("\"" + module.path() + "\" returned an invalid effect record");
    // From here on callbacks for this effect find the Host through resvd1 instead of the
    // thread-local.
    effect->resvd1 = reinterpret_cast<vst2::VstIntPtr> (this);
    auto plugin = std::make_unique<Plugin> (*this, effect);
    // effOpen comes after resvd1 is set, so callbacks made while opening reach this Host.
    plugin->dispatch (vst2::effOpen);
    return plugin;
}

vst2::VstIntPtr VSTCALLBACK Host::callback (vst2::AEffect* effect, vst2::VstInt32 opcode, vst2::VstInt32 index,
                                            vst2::VstIntPtr value, void* ptr, float opt)
{
    // resvd1 wins once set; before that, the host remembered for the running entry point is used.
    Host* self = (effect != nullptr && effect->resvd1 != 0) ? reinterpret_cast<Host*> (effect->resvd1) : hostInConstruction;
    if (self == nullptr)
        return opcode == vst2::audioMasterVersion ? 2400 : 0;
    return self->answer (effect, opcode, index, value, ptr, opt);
}

vst2::VstIntPtr Host::answer (vst2::AEffect*, vst2::VstInt32 opcode, vst2::VstInt32 index, vst2::VstIntPtr value, void* ptr,
                              float opt)
{
    switch (opcode)
    {
        case vst2::audioMasterVersion: return versionAnswer;
        // Automation keeps the parameter index and its new value from opt; begin and end edits are
        // stored in arrival order.
        case vst2::audioMasterAutomate: automation.push_back ({ index, opt }); return 1;
        case vst2::audioMasterBeginEdit: edits.push_back ({ true, index }); return 1;
        case vst2::audioMasterEndEdit: edits.push_back ({ false, index }); return 1;
        case vst2::audioMasterUpdateDisplay: ++displayUpdates; return 1;
        case vst2::audioMasterNeedIdle: idleRequested = true; return 1;
        case vst2::audioMasterGetTime:
            (void) value;
            // The pointer is to this Host's own timeInfo, so setTransport changes are seen on the
            // next query.
            return timeInfoAvailable ? reinterpret_cast<vst2::VstIntPtr> (&timeInfo) : 0;
        case vst2::audioMasterGetVendorString:
            vst2::copyString (static_cast<char*> (ptr), vendor.c_str(), vst2::kVstMaxVendorStrLen);
            return 1;
        case vst2::audioMasterGetProductString:
            vst2::copyString (static_cast<char*> (ptr), product.c_str(), vst2::kVstMaxProductStrLen);
            return 1;
        case vst2::audioMasterGetVendorVersion: return 1;
        // The rate is truncated to a whole number, for example 44100.0 becomes 44100.
        case vst2::audioMasterGetSampleRate: return (vst2::VstIntPtr) timeInfo.sampleRate;
        case vst2::audioMasterCanDo: return 0;
        default: return 0;
    }
}

Plugin::Plugin (Host&, vst2::AEffect* effect) : fx (effect) {}

Plugin::~Plugin()
{
    // The plug-in is switched off before effClose, matching the switch-on sent by start.
    dispatch (vst2::effMainsChanged, 0, 0);
    dispatch (vst2::effClose);
}

vst2::VstIntPtr Plugin::dispatch (vst2::VstInt32 opcode, vst2::VstInt32 index, vst2::VstIntPtr value, void* ptr, float opt) const
{
    return fx->dispatcher (fx, opcode, index, value, ptr, opt);
}

std::string Plugin::effectName() const { return textAnswer (*this, vst2::effGetEffectName); }
std::string Plugin::vendor() const { return textAnswer (*this, vst2::effGetVendorString); }
std::string Plugin::product() const { return textAnswer (*this, vst2::effGetProductString); }
int Plugin::vendorVersion() const { return (int) dispatch (vst2::effGetVendorVersion); }
std::string Plugin::parameterName (int index) const { return textAnswer (*this, vst2::effGetParamName, index); }
std::string Plugin::parameterDisplay (int index) const { return textAnswer (*this, vst2::effGetParamDisplay, index); }
std::string Plugin::parameterLabel (int index) const { return textAnswer (*this, vst2::effGetParamLabel, index); }
std::string Plugin::programName() const { return textAnswer (*this, vst2::effGetProgramName); }

bool Plugin::programNameIndexed (int index, std::string& name) const
{
    char buffer[256] = {};
    // The name is copied even when the plug-in reports failure; the caller decides by the returned
    // flag.
    const bool ok = dispatch (vst2::effGetProgramNameIndexed, index, 0, buffer) != 0;
    buffer[sizeof (buffer) - 1] = 0;
    name = buffer;
    return ok;
}

int Plugin::canDo (const std::string& what) const
{
    return (int) dispatch (vst2::effCanDo, 0, 0, const_cast<char*> (what.c_str()));
}

bool Plugin::inputProperties (int index, vst2::VstPinProperties& p) const
{
    p = {};
    return dispatch (vst2::effGetInputProperties, index, 0, &p) != 0;
}

bool Plugin::outputProperties (int index, vst2::VstPinProperties& p) const
{
    p = {};
    return dispatch (vst2::effGetOutputProperties, index, 0, &p) != 0;
}

void Plugin::start (float sampleRate, int blockSize) const
{
    // Sample rate and block size are set while the plug-in is still off, then effMainsChanged with
    // 1 switches it on.
    dispatch (vst2::effSetSampleRate, 0, 0, nullptr, sampleRate);
    dispatch (vst2::effSetBlockSize, 0, blockSize);
    dispatch (vst2::effMainsChanged, 0, 1);
}

std::vector<unsigned char> Plugin::getChunk (bool preset) const
{
    void* data = nullptr;
    // Index 1 asks for the current preset's chunk, 0 for the whole bank; the bytes are copied at
    // once, and a size of zero or less or a null pointer gives an empty vector.
    const auto size = dispatch (vst2::effGetChunk, preset ? 1 : 0, 0, &data);
    if (size <= 0 || data == nullptr)
        return {};
    const auto* bytes = static_cast<const unsigned char*> (data);
    return std::vector<unsigned char> (bytes, bytes + size);
}

int Plugin::setChunk (const void* data, int size, bool preset) const
{
    return (int) dispatch (vst2::effSetChunk, preset ? 1 : 0, size, const_cast<void*> (data));
}

void MidiEventList::add (int deltaFrames, unsigned char status, unsigned char data1, unsigned char data2)
{
    vst2::VstMidiEvent e {};
    e.type = vst2::kVstMidiType;
    // byteSize must match the event type so the plug-in can read the event.
    e.byteSize = sizeof (vst2::VstMidiEvent);
    e.deltaFrames = deltaFrames;
    e.midiData[0] = (char) status;
    e.midiData[1] = (char) data1;
    e.midiData[2] = (char) data2;
    midi.push_back (e);
}

void MidiEventList::clear()
{
    midi.clear();
}

vst2::VstEvents* MidiEventList::events()
{
    // Header followed by one pointer per event (the list is variable-sized).
    const std::size_t count = midi.size();
    // The header is followed by one pointer per event, with room for at least two; five events
    // take the header offset plus five pointer slots, while zero or one take two slots.
    storage.assign (offsetof (vst2::VstEvents, events) + sizeof (vst2::VstEvent*) * (count < 2 ? 2 : count), 0);
    auto* list = reinterpret_cast<vst2::VstEvents*> (storage.data());
    list->numEvents = (vst2::VstInt32) count;
    auto** pointers = reinterpret_cast<vst2::VstEvent**> (storage.data() + offsetof (vst2::VstEvents, events));
    // The pointers refer into midi, so the returned list holds only until the next add or clear.
    for (std::size_t i = 0; i < count; ++i)
        pointers[i] = reinterpret_cast<vst2::VstEvent*> (&midi[i]);
    return list;
}
} // namespace host
