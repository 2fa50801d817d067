/*
 * Builds the two test rigs. HostRig loads the shared library and drives it in blocks through the
 * host layer; EngineRig constructs an APlugin in-process, with a host callback that records what
 * the plug-in reports. The callback finds its rig through a thread-local pointer. The rig sets
 * that pointer before construction and again before each process call, so each rig on a thread
 * gets the callbacks made while it runs.
 */
#include "Rigs.h"

#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace audiotest
{
namespace
{
// The rig whose plug-in is asking (tests run one rig at a time per thread).
thread_local EngineRig* askingRig = nullptr;

// Input and output buffers are allocated once at 65536 frames, and EngineRig::process refuses
// longer calls.
constexpr int kMaxFrames = 1 << 16;

vst2::VstIntPtr VSTCALLBACK engineHost (vst2::AEffect*, vst2::VstInt32 opcode, vst2::VstInt32 index, vst2::VstIntPtr, void* ptr,
                                         float opt);
} // namespace

float stepValue (int slot, int step)
{
    // For example, stepScale 4 and step 2 give 2.1/4 = 0.525.
    return ((float) step + 0.1f) / kelvor::descriptorOf (slot).stepScale;
}

// ---------------------------------------------------------------- HostRig

HostRig::HostRig (const std::string& vendor, const std::string& product, float sampleRate) : module (KELVOR_SO_PATH)
{
    hostObject.vendor = vendor;
    hostObject.product = product;
    // The transport is set before instantiation, so time requests from the start see 120 bpm at
    // this rate, not playing.
    hostObject.setTransport (120.0, sampleRate, false);
    plugin = hostObject.instantiate (module);
    if (! plugin)
        throw std::runtime_error ("KELVOR.so gave no effect");
    plugin->start (sampleRate, 512);
}

Stereo HostRig::process (const std::vector<float>& left, const std::vector<float>& right, int block)
{
    Stereo result;
    result.left.resize (left.size());
    result.right.resize (left.size());
    // The inputs are copied, since processReplacing takes non-const input pointers.
    std::vector<float> inL (left), inR (right);
    for (size_t pos = 0; pos < left.size(); pos += (size_t) block)
    {
        // The last block may be shorter: 1000 samples in blocks of 512 run as 512 and 488.
        const int n = (int) std::min<size_t> ((size_t) block, left.size() - pos);
        float* ins[2] = { inL.data() + pos, inR.data() + pos };
        float* outs[2] = { result.left.data() + pos, result.right.data() + pos };
        plugin->processReplacing (ins, outs, n);
    }
    return result;
}

std::vector<float> HostRig::panTrace (int samples)
{
    std::vector<float> trace ((size_t) samples);
    float inL = 0, inR = 0, outL = 0, outR = 0;
    float* ins[2] = { &inL, &inR };
    float* outs[2] = { &outL, &outR };
    for (int i = 0; i < samples; ++i)
    {
        // One-sample calls let the parameter be read after every sample.
        plugin->processReplacing (ins, outs, 1);
        trace[(size_t) i] = plugin->getParameter (kelvor::slot::disruptAmount);
    }
    return trace;
}

// ---------------------------------------------------------------- EngineRig

namespace
{
vst2::VstIntPtr VSTCALLBACK engineHost (vst2::AEffect*, vst2::VstInt32 opcode, vst2::VstInt32 index, vst2::VstIntPtr, void* ptr,
                                         float opt)
{
    switch (opcode)
    {
        case vst2::audioMasterVersion: return 2400;
        case vst2::audioMasterAutomate:
            // Automation and edit gestures go to the running rig; with none, they are acknowledged
            // and dropped.
            if (askingRig != nullptr)
                askingRig->automation.push_back ({ index, opt });
            return 1;
        case vst2::audioMasterBeginEdit:
        case vst2::audioMasterEndEdit:
            if (askingRig != nullptr)
                askingRig->edits.push_back ({ opcode == vst2::audioMasterBeginEdit, index });
            return 1;
        case vst2::audioMasterGetVendorString: std::strcpy (static_cast<char*> (ptr), "engine rig"); return 1;
        case vst2::audioMasterGetProductString:
            // snprintf keeps the product string within 64 bytes, terminator included.
            std::snprintf (static_cast<char*> (ptr), 64, "%s", askingRig != nullptr ? askingRig->product.c_str() : "engine rig");
            return 1;
        case vst2::audioMasterGetTime:
            // With answersTime false, the plug-in gets a null answer, as from a host without time
            // information.
            return askingRig != nullptr && askingRig->answersTime ? reinterpret_cast<vst2::VstIntPtr> (&askingRig->timeInfo) : 0;
        default: return 0;
    }
}
} // namespace

EngineRig::EngineRig (const std::function<void (kelvor::SettingsStore&)>& prepare, std::string hostProduct)
    : product (std::move (hostProduct))
{
    // Settings are written into the temporary config folder before the plug-in exists, so it reads
    // them when it starts.
    if (prepare)
    {
        kelvor::SettingsStore settings (dir.path() / "config");
        prepare (settings);
    }
    timeInfo.sampleRate = 44100.0;
    timeInfo.tempo = 120.0;
    timeInfo.flags = vst2::kVstTempoValid | vst2::kVstPpqPosValid;
    // Set before construction, so callbacks made during construction reach this rig.
    askingRig = this;
    kelvor::APlugin::Options options;
    options.dialogs = std::make_unique<sys::ScriptedDialogs>();
    options.configDir = dir.path() / "config";
    // Folder requests are recorded and reported as done.
    options.openFolder = [this] (const std::string& folder) {
        openedFolders.push_back (folder);
        return true;
    };
    plugin = std::make_unique<kelvor::APlugin> (&engineHost, std::move (options));
    plugin->setSampleRate (44100.0f);
    for (Stereo* s : { &in, &out })
    {
        s->left.assign (kMaxFrames, 0.0f);
        s->right.assign (kMaxFrames, 0.0f);
    }
}

EngineRig::~EngineRig()
{
    // Cleared only while it still points here, so another rig on this thread keeps its claim.
    if (askingRig == this)
        askingRig = nullptr;
}

void EngineRig::process (int frames, float input)
{
    if (frames > kMaxFrames)
        throw std::invalid_argument ("EngineRig::process: too many frames");
    // Set again on every call, since another rig on this thread may have taken the pointer.
    askingRig = this;
    std::fill_n (in.left.data(), frames, input);
    std::fill_n (in.right.data(), frames, input);
    float* ins[2] = { in.left.data(), in.right.data() };
    float* outs[2] = { out.left.data(), out.right.data() };
    plugin->processReplacing (ins, outs, frames);
}
} // namespace audiotest
