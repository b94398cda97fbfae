#pragma once
#include <string>
#include <string_view>

namespace platform {

// A terminal description as far as the start needs it: whether it can draw
// screens, and how it names the modes an earlier program or a command may have left set.
struct DescriptionStrings {
  std::string cup{};  // cursor address
  std::string enacs{};  // enables the line-drawing set
  std::string rmacs{};  // leaves the line-drawing set
  bool kmous = false;  // the description knows mouse reports
  std::string rmcup{};  // leaves the alternate screen
  std::string full_scroll_region{};  // csr for the whole screen, at its size
  bool am = false;  // the terminal wraps at the right margin
  std::string smam{};  // switches that wrap on
};

// Used when TERM names nothing usable here: a description that xterm and its
// followers, the multiplexers and the Linux console all follow, late wrap included.
inline constexpr const char* kFallbackDescription = "linux";

// A description that cannot place the cursor cannot draw a form.
bool can_draw_screens(const DescriptionStrings& d);

// The description to use for a TERM value, given whether that value names a
// usable description here.
std::string_view description_to_use(const char* term, bool usable);

// What puts the modes the program relies on to known values: the normal screen
// (where the description has no way out of the alternate screen, which the library's
// start sends otherwise), the normal character set designated and shifted in, mouse
// reporting off, origin mode off, the scroll region the whole screen and wrapping
// on. Empty for a description that has none of these modes.
std::string known_modes_sequence(const DescriptionStrings& d);

// The same after a command, which may have left the alternate screen on: the
// description's own way out of it first.
std::string after_command_sequence(const DescriptionStrings& d);

}  // namespace platform
