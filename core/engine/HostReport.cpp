#include "core/engine/HostReport.h"

#include "core/model/Slots.h"

namespace kelvor
{
void HostReport::changed (bool automate) noexcept
{
    // The automation flag first: a service that sees the report also sees
    // whether it is the user's.
    if (automate)
        automatePending.store (true, std::memory_order_release);
    reportPending.store (true, std::memory_order_release);
}

void HostReport::heard (int index, float value) noexcept
{
    if (index >= 0 && index < kNumParams)
        storeSlot (told[(size_t) index], value);
}

void HostReport::heardAll (const ValueSource& values) noexcept
{
    for (int i = 0; i < kNumParams; ++i)
        heard (i, values.valueOf (i));
}

float HostReport::loadTold (int index) const noexcept
{
    return loadSlot (told[(size_t) index]);
}
} // namespace kelvor
