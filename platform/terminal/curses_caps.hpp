#pragma once

namespace platform {

// A string capability that the description really has: term.h's tigetstr() gives
// null for none and (char*)-1 for a name that is no string capability.
inline bool have(const char* cap) { return cap && cap != reinterpret_cast<const char*>(-1) && *cap; }

}  // namespace platform
