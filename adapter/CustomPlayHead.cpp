/*
 * Keeps one position per block: updateForBlock copies the host's position, or the default when it
 * has none, and getPosition returns that copy.
 */
#include "adapter/CustomPlayHead.h"

namespace kelvor::adapter
{
// Starts at the default, so queries made before the first updateForBlock still get a position.
CustomPlayHead::CustomPlayHead() : position (defaultPosition()) {}

juce::AudioPlayHead::PositionInfo CustomPlayHead::defaultPosition()
{
    PositionInfo info;
    info.setBpm (120.0);
    info.setTimeSignature (TimeSignature { 4, 4 });
    info.setTimeInSamples (0);
    info.setTimeInSeconds (0.0);
    return info;
}

void CustomPlayHead::updateForBlock()
{
    juce::Optional<PositionInfo> hostPosition;
    if (host != nullptr)
        hostPosition = host->getPosition();
    position = hostPosition ? *hostPosition : defaultPosition();
}
} // namespace kelvor::adapter
