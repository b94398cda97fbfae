// Which description the start uses, and what it sets the modes an earlier program
// or a command left to.
#include <gtest/gtest.h>

#include <string>

#include "platform/terminal/terminal_modes.hpp"

namespace {

using platform::DescriptionStrings;

const std::string kMouseOff = "\033[?9;1000;1001;1002;1003;1005;1006;1015l";
const std::string kAnsiCup = "\033[%i%p1%d;%p2%dH";

const std::string kOriginOff = "\033[?6l", kWholeRegion = "\033[r", kWrapOn = "\033[?7h";
const std::string kLeaveAlternate = "\033[?1049l";

struct ModesCase {
  const char* name;
  DescriptionStrings d;
  std::string at_start;  // the alternate screen is left by the library's own start-up strings
  std::string after_command;
};

// The strings as the descriptions of this machine hold them (the scroll region
// expanded for 25 rows).
const ModesCase kModes[] = {
    // Line drawing through G0: the text set back in G0, and G0 shifted in.
    {"xterm",
     {.cup = kAnsiCup, .rmacs = "\033(B", .kmous = true, .rmcup = "\033[?1049l\033[23;0;0t",
      .full_scroll_region = "\033[1;25r", .am = true, .smam = "\033[?7h"},
     "\033(B\017" + kMouseOff + kOriginOff + kWholeRegion + kWrapOn,
     "\033[?1049l\033[23;0;0t\033(B\017" + kMouseOff + kOriginOff + kWholeRegion + kWrapOn},
    // Line drawing through G1: G1 set up again as lines, G0 in use. No string for
    // wrapping: the VT100's own.
    {"screen",
     {.cup = kAnsiCup, .enacs = "\033(B\033)0", .rmacs = "\017", .kmous = true, .rmcup = "\033[?1049l",
      .full_scroll_region = "\033[1;25r", .am = true},
     "\033(B\017\033(B\033)0" + kMouseOff + kOriginOff + kWholeRegion + kWrapOn,
     "\033[?1049l\033(B\017\033(B\033)0" + kMouseOff + kOriginOff + kWholeRegion + kWrapOn},
    // No alternate screen in the description: the xterm's way out, which the console ignores.
    {"linux",
     {.cup = kAnsiCup, .enacs = "\033)0", .rmacs = "\017", .kmous = true, .full_scroll_region = "\033[1;25r",
      .am = true, .smam = "\033[?7h"},
     kLeaveAlternate + "\033(B\017\033)0" + kMouseOff + kOriginOff + kWholeRegion + kWrapOn,
     kLeaveAlternate + "\033(B\017\033)0" + kMouseOff + kOriginOff + kWholeRegion + kWrapOn},
    // Its way out clears and restores the saved cursor, origin mode with it: first.
    {"rxvt",
     {.cup = kAnsiCup, .rmacs = "\033(B", .kmous = true, .rmcup = "\033[2J\033[?47l\0338",
      .full_scroll_region = "\033[1;25r", .am = true},
     "\033(B\017" + kMouseOff + kOriginOff + kWholeRegion + kWrapOn,
     "\033[2J\033[?47l\0338\033(B\017" + kMouseOff + kOriginOff + kWholeRegion + kWrapOn},
    // A delay in a description is not sent as text.
    {"vt220",
     {.cup = "\033[%i%p1%d;%p2%dH", .enacs = "\033)0", .rmacs = "\033(B$<4>", .full_scroll_region = "\033[1;25r",
      .am = true, .smam = "\033[?7h$<2>"},
     kLeaveAlternate + "\033(B\017\033)0" + kMouseOff + kOriginOff + kWholeRegion + kWrapOn,
     kLeaveAlternate + "\033(B\017\033)0" + kMouseOff + kOriginOff + kWholeRegion + kWrapOn},
    // Without automatic margins the library does not count on wrapping: it is left as it is.
    {"ansi's own way back, no wrapping", {.cup = kAnsiCup, .rmacs = "\033[10m", .rmcup = "\033[?1049l"},
     "\033(B\017\033[10m" + kMouseOff + kOriginOff, "\033[?1049l\033(B\017\033[10m" + kMouseOff + kOriginOff},
    // A terminal of its own kind gets only what its description names.
    {"adm3a", {.cup = "\033=%p1%' '%+%c%p2%' '%+%c", .am = true}, "", ""},
    {"non-ANSI with its own strings",
     {.cup = "\033Y%p1%' '%+%c%p2%' '%+%c", .enacs = "\033F", .rmacs = "\033G", .rmcup = "\033w",
      .full_scroll_region = "\033S 8$<3>", .am = true, .smam = "\033v"},
     "\033F\033G\033S 8\033v", "\033w\033F\033G\033S 8\033v"},
};

TEST(KnownModes, EachDescriptionGetsItsOwnWayBackAtTheStartAndAfterACommand) {
  for (const ModesCase& c : kModes) {
    EXPECT_EQ(platform::known_modes_sequence(c.d), c.at_start) << c.name;
    EXPECT_EQ(platform::after_command_sequence(c.d), c.after_command) << c.name;
  }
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
  EXPECT_TRUE(platform::can_draw_screens(DescriptionStrings{.cup = kAnsiCup}));
}

}  // namespace
