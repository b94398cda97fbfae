#pragma once
#include <string>

namespace testing_support {

// A string capability of the terminal description in use (the one the backend
// loaded), or "" when the description has none. Read with tigetstr, apart from
// the code under test.
std::string terminfo_string(const char* cap);

}  // namespace testing_support
