/*
 * Puts the adapter's CoreState interface over a JUCE-hosted core. Programs, parameter values and
 * the full state go through the AudioPluginInstance. The parameter count and the bank chunk come
 * from the raw effect record, which is null for a non-VST 2 instance, so those calls have
 * fallbacks. Program changes go through the callback passed in, not the instance.
 */
#include "adapter/HostedCoreState.h"

#include <limits>

namespace kelvor::adapter
{
namespace
{
// A bank chunk larger than this is not taken (JUCE's own limit for chunks).
constexpr size_t kMaxChunkBytes = 128u * 1024u * 1024u;
} // namespace

// Only visitVSTClient sets the pointer, so a visitor that the instance never calls back leaves it
// null.
vst2::AEffect* effectRecordOf (juce::AudioPluginInstance& instance)
{
    struct Visitor final : juce::ExtensionsVisitor
    {
        void* effect = nullptr;
        void visitVSTClient (const VSTClient& client) override { effect = client.getAEffectPtr(); }
    } visitor;
    instance.getExtensions (visitor);
    return static_cast<vst2::AEffect*> (visitor.effect);
}

HostedCoreState::HostedCoreState (juce::AudioPluginInstance& instance, vst2::AEffect* e, std::function<void (int)> setProgram)
    : core (instance), effect (e), selectProgram (std::move (setProgram))
{
}

int HostedCoreState::currentProgram() { return core.getCurrentProgram(); }
int HostedCoreState::numPrograms() { return core.getNumPrograms(); }
// With no effect record the count is 0, whatever the instance reports.
int HostedCoreState::numParameters() { return effect != nullptr ? effect->numParams : 0; }

float HostedCoreState::parameter (int index)
{
    // An index that is not one of the hosted parameters reads as 0 rather than failing.
    if (auto* p = core.getHostedParameter (index))
        return p->getValue();
    return 0.0f;
}

std::string HostedCoreState::programName() { return core.getProgramName (core.getCurrentProgram()).toStdString(); }

std::vector<uint8_t> HostedCoreState::saveBankFile()
{
    juce::MemoryBlock block;
    core.getStateInformation (block);
    const auto* bytes = static_cast<const uint8_t*> (block.getData());
    return std::vector<uint8_t> (bytes, bytes + block.getSize());
}

void HostedCoreState::loadBankFile (const uint8_t* data, size_t size)
{
    // A size above INT_MAX is dropped silently, because setStateInformation takes an int size.
    if (size <= (size_t) std::numeric_limits<int>::max())
        core.setStateInformation (data, (int) size);
}

std::vector<uint8_t> HostedCoreState::bankChunk()
{
    if (effect == nullptr)
        return {};
    void* data = nullptr;
    // The dispatcher returns the size and points data at the core's buffer. A negative return
    // becomes a huge size_t and is then refused by the limit check below.
    const auto bytes = (size_t) effect->dispatcher (effect, vst2::effGetChunk, 0, 0, &data, 0.0f);
    // A null buffer, an empty chunk or one above 128 MiB all give an empty vector.
    if (data == nullptr || bytes == 0 || bytes > kMaxChunkBytes)
        return {};
    const auto* p = static_cast<const uint8_t*> (data);
    // The bytes are copied out, so the result does not depend on the core's buffer once this
    // returns.
    return std::vector<uint8_t> (p, p + bytes);
}

void HostedCoreState::setBankChunk (const uint8_t* data, size_t size)
{
    // The size must fit in a VstInt32. The const_cast is only there because the dispatcher takes a
    // non-const pointer.
    if (effect != nullptr && size <= (size_t) std::numeric_limits<vst2::VstInt32>::max())
        effect->dispatcher (effect, vst2::effSetChunk, 0, (vst2::VstIntPtr) size, const_cast<uint8_t*> (data), 0.0f);
}

// Program changes go through the adapter's own path, not core.setCurrentProgram.
void HostedCoreState::setCurrentProgram (int program) { selectProgram (program); }
} // namespace kelvor::adapter
