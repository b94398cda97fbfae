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
  // The alternate screen that an earlier program or a command left on. Where the
  // description has its own way out, the library's start sends it, and
  // after_command_sequence() puts it first.
  if (ansi(d) && d.rmcup.empty()) out += "\033[?1049l";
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
  // Origin mode off: with it, cursor addresses count from the scroll region's top.
  if (ansi(d)) out += "\033[?6l";
  // The whole screen as the scroll region; without parameters it is the whole
  // screen at whatever size the terminal has by then.
  if (!d.full_scroll_region.empty()) out += ansi(d) ? "\033[r" : without_delays(d.full_scroll_region);
  // Wrapping on where the description counts on it.
  if (d.am) out += !d.smam.empty() ? without_delays(d.smam) : ansi(d) ? "\033[?7h" : "";
  return out;
}

std::string after_command_sequence(const DescriptionStrings& d) {
  // Out of the alternate screen first: some ways out restore the cursor's saved
  // state, origin mode with it.
  return without_delays(d.rmcup) + known_modes_sequence(d);
}

}  // namespace platform
