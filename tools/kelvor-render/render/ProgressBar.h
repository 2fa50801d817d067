#pragma once
// A one-line progress bar on standard error, drawn only when standard error
// is a terminal.

namespace render
{
class ProgressBar
{
public:
    explicit ProgressBar (bool wanted);
    /// Fraction done, 0..1; redraws when the shown percentage changes.
    void update (double fraction);
    /// Ends the line.
    void finish();

private:
    bool enabled;
    int shown = -1;
};
} // namespace render
