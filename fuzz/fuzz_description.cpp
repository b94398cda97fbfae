// The description reader of the version package: the text split at "//" into four names.
//
// Input: the description text. The first byte also seeds what the four
// outputs hold before the call, which the reader must throw away.
#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "check.hpp"
#include "update/version_package.hpp"

using fuzz::shown;

namespace {

struct Split {
  std::array<std::string, 4> names;
  bool result = false;
};

Split read(const std::string& text, const std::string& stale) {
  Split s;
  for (auto& n : s.names) n = stale;
  s.result = sivre::OBTER_CAMPOS_SIVREATUAL(text, s.names[0], s.names[1], s.names[2], s.names[3]);
  return s;
}

std::string describe(const Split& s) {
  std::string out = s.result ? "true:" : "false:";
  for (const auto& n : s.names) out += " " + shown(n);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::string stale = size ? std::string(1 + data[0] % 7, static_cast<char>(data[0])) : "x";
  const Split got = read(text, stale);
  const std::string context = "text " + shown(text) + "\ngave " + describe(got);

  // The separators as a left-to-right search for "//" finds them: each search
  // starts behind the separator before, so "///" is a separator and a "/".
  std::vector<std::size_t> seps;
  for (std::size_t p = text.find("//"); p != std::string::npos; p = text.find("//", p + 2)) seps.push_back(p);

  // The names are the pieces between the separators; past the fourth nothing counts.
  std::array<std::string, 4> want;
  std::size_t from = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    const std::size_t to = i < seps.size() ? seps[i] : text.size();
    if (from <= text.size()) want[i] = text.substr(from, to - from);
    from = i < seps.size() ? seps[i] + 2 : text.size() + 1;
  }
  FUZZ_CHECK(got.names == want, context + "\nexpected names " + shown(want[0]) + " " + shown(want[1]) + " " +
                                    shown(want[2]) + " " + shown(want[3]));

  // The result rule: true when the text reached a fourth name, that is held three separators or more.
  FUZZ_CHECK(got.result == (seps.size() >= 3), context + "\nseparators: " + std::to_string(seps.size()));

  // No name holds a "//" the split would have taken, and no name that a separator
  // follows ends in "/" (that "/" and the separator's first would have been the pair).
  const std::size_t reached = std::min<std::size_t>(seps.size(), 3) + 1;
  for (std::size_t i = 0; i < 4; ++i) {
    FUZZ_CHECK(got.names[i].find("//") == std::string::npos, context);
    if (i + 1 < reached) FUZZ_CHECK(got.names[i].empty() || got.names[i].back() != '/', context);
    if (i >= reached) FUZZ_CHECK(got.names[i].empty(), context);
  }

  // The names joined by "//" are the text up to the fourth separator, and split again give themselves.
  std::string joined = got.names[0];
  for (std::size_t i = 1; i < reached; ++i) joined += "//" + got.names[i];
  const std::size_t end = seps.size() >= 4 ? seps[3] : text.size();
  FUZZ_CHECK(joined == text.substr(0, end), context + "\njoined " + shown(joined));
  const Split again = read(joined, stale);
  FUZZ_CHECK(again.names == got.names && again.result == got.result,
             context + "\njoined " + shown(joined) + " gave " + describe(again));
  return 0;
}
