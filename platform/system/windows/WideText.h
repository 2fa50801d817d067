#pragma once
// The Win32 edge inside the system layer: the text conversions of
// "sys/WideText.h" and what only the system layer needs.

#include "sys/WideText.h"

namespace sys::win
{
/// An environment variable in UTF-8, empty when unset or empty.
std::string environment (const wchar_t* name);
} // namespace sys::win
