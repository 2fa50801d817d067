/*
 * Forwards editor edit notifications to the owning effect, ignoring them without one.
 */
#include "vst2/EditorBase.h"

#include "vst2/Effect.h"

namespace vst2
{
void EditorBase::beginEdit (VstInt32 index)
{
    if (effect) effect->beginEdit (index);
}

void EditorBase::endEdit (VstInt32 index)
{
    if (effect) effect->endEdit (index);
}
} // namespace vst2
