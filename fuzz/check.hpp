#pragma once
// Invariant checks of the fuzz targets: a broken one prints what it saw and
// aborts, which libFuzzer records as a crash with the input that caused it.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace fuzz {

// Bytes as C escapes, so blanks, zero bytes and line breaks can be told apart.
inline std::string shown(std::string_view s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c >= 32 && c < 127) {
      out += static_cast<char>(c);
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02x", c);
      out += buf;
    }
  }
  return out + "\"";
}

[[noreturn]] inline void fail(const char* file, int line, const char* what, const std::string& detail) {
  std::fprintf(stderr, "\n==== invariant broken at %s:%d: %s\n%s\n", file, line, what, detail.c_str());
  std::abort();
}

}  // namespace fuzz

#define FUZZ_CHECK(cond, detail)                                 \
  do {                                                           \
    if (!(cond)) ::fuzz::fail(__FILE__, __LINE__, #cond, detail); \
  } while (0)
