#pragma once
// The control registry: the controls that follow the engine, in the order
// they were made, with two flags each — menu-indexed (an option menu whose
// shown entry is the parameter's step, skipped wherever values are copied
// straight from the engine) and parameter tool-tip (the control shows its
// parameter's name and value as its tool-tip). It holds up to 10000 entries;
// a control made after that still works but follows no engine changes.

#include "gui/Control.h"

#include <vector>

namespace kelvor
{
class ControlRegistry
{
public:
    static constexpr int kCapacity = 10000;

    struct Entry
    {
        gui::Control* control;
        bool menuIndexed;
        bool parameterTooltip;
    };

    /// False (and nothing stored) when the registry is full.
    bool add (gui::Control* control, bool menuIndexed, bool parameterTooltip);
    void clear() noexcept { entries.clear(); }
    int count() const noexcept { return (int) entries.size(); }
    /// The entry of a view, or null when it is not registered.
    const Entry* find (const gui::View* view) const noexcept;
    /// The first registered control with that tag, or null.
    gui::Control* firstWithTag (int tag) const noexcept;
    const std::vector<Entry>& all() const noexcept { return entries; }

private:
    std::vector<Entry> entries;
};
} // namespace kelvor
