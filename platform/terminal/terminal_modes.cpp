#include "platform/terminal/terminal_modes.hpp"

namespace platform {

namespace {
// Terminals addressed with ANSI control sequences also follow the VT100's
// character sets and the xterm's private modes (or ignore what they lack).
bool ansi(const DescriptionStrings& d) { return d.cup.rfind("\033[", 0) == 0; }

// A description's delays ("$<5>") are for terminals of long ago; the sequence is written as it is.
std::string without_delays(const std::string& cap) {
  std::string out;
  for (std::size_t i = 0; i < cap.size(); ++i) {
    if (cap[i] == '$' && i + 1 < cap.size() && cap[i + 1] == '<') {
      const std::size_t end = cap.find('>', i);
      if (end != std::string::npos) {
        i = end;
        continue;
      }
    }
    out += cap[i];
  }
  return out;
}
}  // namespace

bool can_draw_screens(const DescriptionStrings& d) { return !d.cup.empty(); }

std::string_view description_to_use(const char* term, bool usable) {
  if (term && *term && usable) return term;
  return kFallbackDescription;
}

std::string known_modes_sequence(const DescriptionStrings& d) {
  std::string out;
  if (ansi(d)) {
    // G0 as plain text and selected: after `cat` of a binary file either G1 is
    // shifted in or G0 holds the line-drawing set.
    out += "\033(B\017";
  }
  // The description's own set-up of its line-drawing set (often G1), and its way back to text.
  out += without_delays(d.enacs);
  const std::string leave = without_delays(d.rmacs);
  if (out.find(leave) == std::string::npos) out += leave;
  if (ansi(d) || d.kmous) {
    // Every mouse protocol and encoding off; the program switches reports on itself when it wants them.
    out += "\033[?9;1000;1001;1002;1003;1005;1006;1015l";
  }
  return out;
}

}  // namespace platform
