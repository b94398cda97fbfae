/*
 * Trims and blank tests that differ in what they strip: the trim_blanks pair strips only spaces,
 * while the space helpers also strip tab, line feed and carriage return. Only ASCII letters are
 * upper-cased. text_equal picks exact or prefix comparison from runtime().exact.
 */
#include "platform/base/text.hpp"

#include "platform/base/runtime_settings.hpp"

namespace platform {
namespace {
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
}  // namespace

// Only ' ' is stripped, so "\t a " becomes "\t a".
std::string trim_blanks(std::string_view s) {
  std::size_t b = 0, e = s.size();
  while (b < e && s[b] == ' ') ++b;
  while (e > b && s[e - 1] == ' ') --e;
  return std::string(s.substr(b, e - b));
}

std::string trim_right_blanks(std::string_view s) {
  std::size_t e = s.size();
  while (e > 0 && s[e - 1] == ' ') --e;
  return std::string(s.substr(0, e));
}

std::string trim_left_space(std::string_view s) {
  std::size_t b = 0;
  while (b < s.size() && is_space(s[b])) ++b;
  return std::string(s.substr(b));
}

bool is_blank_text(std::string_view s) {
  for (char c : s)
    if (!is_space(c)) return false;
  return true;
}

std::string quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

std::string upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = upper(c);
  return out;
}

bool exact_equal(std::string_view a, std::string_view b) { return a == b; }

// For example, ("ABCD","AB") and ("X","") are true, and ("AB","ABCD") is false.
bool prefix_equal(std::string_view a, std::string_view b) {
  return b.empty() || (a.size() >= b.size() && a.substr(0, b.size()) == b);
}

// With exact off, text_equal("SIVRE","") is true and text_equal("SIV","SIVRE") is false.
bool text_equal(std::string_view a, std::string_view b) {
  return runtime().exact ? exact_equal(a, b) : prefix_equal(a, b);
}

}  // namespace platform
