#pragma once
// The one error kelvor-render reports: a message the user can act on.

#include <stdexcept>

namespace render
{
class RenderError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};
} // namespace render
