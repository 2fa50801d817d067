// A minimal VST 2.4 effect for the adapter tests: at creation it asks the host
// for its vendor and product strings and reports them as the names of its two
// parameters (0: vendor, 1: product). Audio passes through unchanged.

#include "vst2/Abi.h"

#include <cstring>

namespace
{
// The AEffect handed to the host is embedded in Probe, and its object field points back to the
// Probe, so dispatch can recover the strings and effClose can free both at once.
struct Probe
{
    vst2::AEffect effect {};
    char vendor[64] {};
    char product[64] {};
};

Probe* probeOf (vst2::AEffect* e) { return static_cast<Probe*> (e->object); }

vst2::VstIntPtr dispatch (vst2::AEffect* e, vst2::VstInt32 opcode, vst2::VstInt32 index, vst2::VstIntPtr, void* ptr, float)
{
    Probe* p = probeOf (e);
    switch (opcode)
    {
        case vst2::effClose:
            // Frees the AEffect the host still holds, so the host must make no further call on it.
            delete p;
            return 1;
        case vst2::effGetParamName:
            // Only parameters 0 and 1 have names; for any other index the host's buffer is left
            // untouched.
            if (ptr != nullptr && (index == 0 || index == 1))
                vst2::copyString (static_cast<char*> (ptr), index == 0 ? p->vendor : p->product, 64);
            return 0;
        case vst2::effGetParamLabel:
        case vst2::effGetParamDisplay:
            if (ptr != nullptr)
                static_cast<char*> (ptr)[0] = 0;
            return 0;
        case vst2::effGetEffectName:
            vst2::copyString (static_cast<char*> (ptr), "HostProbe", vst2::kVstMaxEffectNameLen);
            return 1;
        case vst2::effGetVstVersion:
            return vst2::kVstVersion;
        default:
            return 0;
    }
}

void processReplacing (vst2::AEffect*, float** in, float** out, vst2::VstInt32 frames)
{
    // Exactly two channels are copied, matching numInputs and numOutputs; memmove is skipped when
    // processing in place.
    for (int ch = 0; ch < 2; ++ch)
        if (in[ch] != out[ch])
            std::memmove (out[ch], in[ch], sizeof (float) * (size_t) frames);
}

// The accumulating process call is handled exactly like processReplacing.
void process (vst2::AEffect* e, float** in, float** out, vst2::VstInt32 frames) { processReplacing (e, in, out, frames); }
void setParameter (vst2::AEffect*, vst2::VstInt32, float) {}
float getParameter (vst2::AEffect*, vst2::VstInt32) { return 0.0f; }
} // namespace

extern "C" __attribute__ ((visibility ("default"))) vst2::AEffect* VSTPluginMain (vst2::audioMasterCallback host)
{
    if (host == nullptr)
        return nullptr;
    auto* p = new Probe;
    // The host writes into the 64-byte arrays; setting the last byte to zero keeps each string
    // terminated even if the host filled all 64 bytes.
    host (nullptr, vst2::audioMasterGetVendorString, 0, 0, p->vendor, 0.0f);
    host (nullptr, vst2::audioMasterGetProductString, 0, 0, p->product, 0.0f);
    p->vendor[63] = p->product[63] = 0;

    vst2::AEffect& e = p->effect;
    e.magic = vst2::kEffectMagic;
    e.dispatcher = dispatch;
    e.process = process;
    e.setParameter = setParameter;
    e.getParameter = getParameter;
    e.numPrograms = 1;
    e.numParams = 2;
    e.numInputs = 2;
    e.numOutputs = 2;
    e.flags = vst2::effFlagsCanReplacing;
    e.ioRatio = 1.0f;
    e.object = p;
    e.uniqueID = vst2::fourCC ("HPrb");
    e.version = 1;
    e.processReplacing = processReplacing;
    return &e;
}
