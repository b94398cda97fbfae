#pragma once
#include <string>
#include <string_view>

namespace platform {

// A terminal description as far as the start needs it: whether it can draw
// screens, and how it names the modes an earlier program may have left set.
struct DescriptionStrings {
  std::string cup;  // cursor address
  std::string enacs;  // enables the line-drawing set
  std::string rmacs;  // leaves the line-drawing set
  bool kmous = false;  // the description knows mouse reports
};

// Used when TERM names nothing usable here: a description that xterm and its
// followers, the multiplexers and the Linux console all follow, late wrap included.
inline constexpr const char* kFallbackDescription = "linux";

// A description that cannot place the cursor cannot draw a form.
bool can_draw_screens(const DescriptionStrings& d);

// The description to use for a TERM value, given whether that value names a
// usable description here.
std::string_view description_to_use(const char* term, bool usable);

// What puts the modes the program relies on to known values: the normal
// character set designated and shifted in, and mouse reporting off. Empty for
// a description that has none of these modes.
std::string known_modes_sequence(const DescriptionStrings& d);

}  // namespace platform
