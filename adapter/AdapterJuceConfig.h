#pragma once
// Module configuration of the JUCE build inside the KELVOR adapter, included by
// every JUCE translation unit (JUCE_APP_CONFIG_HEADER).
//
// It changes one thing in JUCE's VST 2 hosting: the host callback handed to a
// loaded VST 2 effect answers the vendor (audioMasterGetVendorString, 32) and
// product (audioMasterGetProductString, 33) queries with KELVOR's host
// identity (HostIdentity.h) and passes every other request on to JUCE's own
// callback. Stock JUCE answers both queries with one host name; the core needs
// the two strings to decide whether it keeps its state as a chunk.
//
// JUCE offers JUCE_VST_WRAPPER_INVOKE_MAIN as the seam around the effect's
// entry-point call; it expands inside juce_VSTPluginFormat.cpp, where
// `audioMaster` is JUCE's callback and `module->moduleMain` the entry point.
// Keep this header small: every change to it rebuilds all of JUCE.

#include <cstdint>

namespace kelvor::adapter
{
/// Copies the host vendor (opcode 32) or product (opcode 33) string that the
/// core is to see into `dest` (UTF-8, at most 63 bytes with the terminating
/// zero) and returns 1. Defined in HostIdentity.cpp.
intptr_t answerHostStringQuery (int32_t opcode, void* dest) noexcept;

/// The callback the loaded effect receives: `forward` is JUCE's callback.
template <auto forward>
struct HostQueryHook;

template <typename Result, typename Effect, typename Int, typename Value,
          Result (*forward) (Effect*, Int, Int, Value, void*, float)>
struct HostQueryHook<forward>
{
    static Result callback (Effect* effect, Int opcode, Int index, Value value, void* ptr, float opt)
    {
        if ((opcode == 32 || opcode == 33) && ptr != nullptr)
            return (Result) answerHostStringQuery ((int32_t) opcode, ptr);

        return forward (effect, opcode, index, value, ptr, opt);
    }
};
} // namespace kelvor::adapter

#define JUCE_VST_WRAPPER_INVOKE_MAIN \
    effect = module->moduleMain ((Vst2::audioMasterCallback) &::kelvor::adapter::HostQueryHook<&audioMaster>::callback);
