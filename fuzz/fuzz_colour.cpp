// The colour notation and its read-back.
//
// Input: colour strings, one a line, applied in turn to the setting at start.
// Each string must change only what its pairs name; the setting read back
// must restore itself exactly on any other setting, and read the same again.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "check.hpp"
#include "platform/terminal/colour.hpp"

using fuzz::shown;
using platform::Attr;
using platform::ColourSetting;

namespace {

constexpr Attr kAttrBits = 0x1FF;  // the PC attribute and the underline flag

std::string describe(const ColourSetting& s) {
  std::string out;
  for (Attr a : s.attrs) out += " " + std::to_string(a);
  return out + " (" + platform::colour_string(s) + ")";
}

// A pair counts for nothing unless it holds a character the notation names.
bool names_something(std::string_view pair) {
  for (char c : pair) {
    if (std::string_view("NBGRWnbgrw0123456789+*/IXUixu").find(c) != std::string_view::npos) return true;
  }
  return false;
}

std::vector<std::string_view> split(std::string_view s, char at) {
  std::vector<std::string_view> out;
  std::size_t from = 0;
  for (;;) {
    const std::size_t p = s.find(at, from);
    out.push_back(s.substr(from, p == std::string_view::npos ? std::string_view::npos : p - from));
    if (p == std::string_view::npos) return out;
    from = p + 1;
  }
}

// What one string may change, and what it must leave.
void check_apply(ColourSetting& setting, std::string_view colours) {
  const ColourSetting before = setting;
  platform::apply_colour(setting, colours);
  const std::string context = "string " + shown(colours) + "\nbefore" + describe(before) + "\nafter " + describe(setting);

  for (Attr a : setting.attrs) FUZZ_CHECK((a & ~kAttrBits) == 0, context);
  if (colours.empty()) {
    const std::vector<Attr> start{0x07, 0x70, 0x00, 0x00, 0x70};
    FUZZ_CHECK(std::vector<Attr>(setting.attrs.begin(), setting.attrs.begin() + 5) == start, context);
    FUZZ_CHECK(setting.attrs.size() == before.attrs.size(), context);
    return;
  }
  const auto pairs = split(colours, ',');
  FUZZ_CHECK(setting.attrs.size() == std::max(before.attrs.size(), pairs.size()), context);
  const bool enhanced_set = pairs.size() > 1 && names_something(pairs[1]);
  for (std::size_t i = 0; i < setting.attrs.size(); ++i) {
    const bool named = i < pairs.size() && names_something(pairs[i]);
    // The unselected attribute follows the enhanced one unless a fifth pair names it.
    if (named || (i == 4 && enhanced_set)) continue;
    const Attr old = i < before.attrs.size() ? before.attrs[i] : 0;
    FUZZ_CHECK(setting.attrs[i] == old, "attribute " + std::to_string(i) + " changed\n" + context);
  }
  if (enhanced_set && !(pairs.size() > 4 && names_something(pairs[4])))
    FUZZ_CHECK(setting.attrs[4] == setting.attrs[1], "unselected does not follow enhanced\n" + context);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);

  ColourSetting setting;
  for (std::string_view colours : split(input, '\n')) check_apply(setting, colours);

  const std::string read = platform::colour_string(setting);
  FUZZ_CHECK(platform::colour_string(setting) == read, "two readings differ: " + read);

  // Every attribute's own text gives it back as a standard attribute.
  for (Attr a : setting.attrs) {
    ColourSetting one;
    platform::apply_colour(one, platform::attr_string(a));
    FUZZ_CHECK(one.standard() == a, "attribute " + std::to_string(a) + " as " + shown(platform::attr_string(a)) +
                                        " gives " + std::to_string(one.standard()));
  }

  // The read-back on a setting scribbled from the input: every attribute comes
  // back, attributes beyond its pairs stay, and it reads as the same string.
  std::uint32_t h = 2166136261u;
  for (unsigned char c : input) h = (h ^ c) * 16777619u;
  ColourSetting scribbled;
  scribbled.attrs.resize(5 + h % 5);
  for (Attr& a : scribbled.attrs) {
    h = h * 1103515245u + 12345u;
    a = static_cast<Attr>((h >> 8) & kAttrBits);
  }
  const ColourSetting before = scribbled;
  platform::apply_colour(scribbled, read);
  const std::string context = "read back " + shown(read) + "\nsetting " + describe(setting) + "\nscribbled" +
                              describe(before) + "\nbecame  " + describe(scribbled);
  FUZZ_CHECK(scribbled.attrs.size() == std::max(setting.attrs.size(), before.attrs.size()), context);
  for (std::size_t i = 0; i < scribbled.attrs.size(); ++i) {
    const Attr want = i < setting.attrs.size() ? setting.attrs[i] : before.attrs[i];
    FUZZ_CHECK(scribbled.attrs[i] == want, "attribute " + std::to_string(i) + "\n" + context);
  }
  if (scribbled.attrs.size() == setting.attrs.size())
    FUZZ_CHECK(platform::colour_string(scribbled) == read, context);

  // Setting the read-back on the setting it came from changes nothing.
  ColourSetting again = setting;
  platform::apply_colour(again, read);
  FUZZ_CHECK(again.attrs == setting.attrs, "read-back changed its own setting\n" + context);
  return 0;
}
