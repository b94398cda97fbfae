// Which description the start uses, and what it sets the modes an earlier program left to.
#include <gtest/gtest.h>

#include <string>

#include "platform/terminal/terminal_modes.hpp"

namespace {

using platform::DescriptionStrings;

const std::string kMouseOff = "\033[?9;1000;1001;1002;1003;1005;1006;1015l";
const std::string kAnsiCup = "\033[%i%p1%d;%p2%dH";

struct ModesCase {
  const char* name;
  DescriptionStrings d;
  std::string expected;
};

// The strings as the descriptions of this machine hold them.
const ModesCase kModes[] = {
    // Line drawing through G0: the text set back in G0, and G0 shifted in.
    {"xterm", {kAnsiCup, "", "\033(B", true}, "\033(B\017" + kMouseOff},
    // Line drawing through G1: G1 set up again as lines, G0 in use.
    {"screen", {kAnsiCup, "\033(B\033)0", "\017", true}, "\033(B\017\033(B\033)0" + kMouseOff},
    {"linux", {kAnsiCup, "\033)0", "\017", true}, "\033(B\017\033)0" + kMouseOff},
    // A delay in a description is not sent as text.
    {"vt220", {"\033[%i%p1%d;%p2%dH", "\033)0", "\033(B$<4>", false}, "\033(B\017\033)0" + kMouseOff},
    {"ansi's own way back", {kAnsiCup, "", "\033[10m", false}, "\033(B\017\033[10m" + kMouseOff},
    // A terminal of its own kind gets only what its description names.
    {"adm3a", {"\033=%p1%' '%+%c%p2%' '%+%c", "", "", false}, ""},
    {"non-ANSI with a line set", {"\033Y%p1%' '%+%c%p2%' '%+%c", "\033F", "\033G", false}, "\033F\033G"},
};

TEST(KnownModes, EachDescriptionGetsItsOwnWayBackToTextAndNoMouse) {
  for (const ModesCase& c : kModes) EXPECT_EQ(platform::known_modes_sequence(c.d), c.expected) << c.name;
}

TEST(Description, AnUnusableOrMissingTermTakesTheFallback) {
  const struct {
    const char* term;
    bool usable;
    std::string expected;
  } cases[] = {
      {"xterm-256color", true, "xterm-256color"},
      {"xterm-kitty", false, "linux"},  // no description here
      {"dumb", false, "linux"},         // cannot place the cursor
      {"", false, "linux"},
      {nullptr, false, "linux"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(platform::description_to_use(c.term, c.usable), c.expected) << (c.term ? c.term : "(none)");
  EXPECT_FALSE(platform::can_draw_screens(DescriptionStrings{}));
  EXPECT_TRUE(platform::can_draw_screens(DescriptionStrings{kAnsiCup, "", "", false}));
}

}  // namespace
