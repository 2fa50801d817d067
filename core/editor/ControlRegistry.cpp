/*
 * Stores registered controls with their two flags in the order they were added; both lookups scan
 * linearly and return the first match.
 */
#include "core/editor/ControlRegistry.h"

namespace kelvor
{
bool ControlRegistry::add (gui::Control* control, bool menuIndexed, bool parameterTooltip)
{
    // A null control or a full registry is refused, so count never passes kCapacity and no entry
    // holds null.
    if (control == nullptr || count() >= kCapacity)
        return false;
    entries.push_back ({ control, menuIndexed, parameterTooltip });
    return true;
}

const ControlRegistry::Entry* ControlRegistry::find (const gui::View* view) const noexcept
{
    for (const Entry& e : entries)
        if (e.control == view)
            return &e;
    return nullptr;
}

gui::Control* ControlRegistry::firstWithTag (int tag) const noexcept
{
    for (const Entry& e : entries)
        if (e.control->getTag() == tag)
            return e.control;
    return nullptr;
}
} // namespace kelvor
