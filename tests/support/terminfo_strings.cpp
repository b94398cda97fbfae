/*
 * Reads one terminfo string capability, turning curses' absent and wrong-type results into an
 * empty string.
 */
#include "support/terminfo_strings.hpp"

#include <curses.h>
#include <term.h>

namespace testing_support {

std::string terminfo_string(const char* cap) {
  const char* s = tigetstr(cap);
  if (!s || s == reinterpret_cast<const char*>(-1)) return {};
  return s;
}

}  // namespace testing_support
