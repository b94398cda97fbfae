/*
 * Drives the platform console through the TestConsole harness, whose fake clock, key queue,
 * backend counters and shell stand in for the terminal. Time passes only as the console waits or
 * sleeps, so each test can check exact milliseconds. Keys typed at set times, pushed keys, tones,
 * buffered output, the bell, shell hand-over and one-off write colours are each checked through
 * the counters the harness keeps.
 */
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "platform/terminal/console.hpp"
#include "support/test_console.hpp"

using platform::key::Enter;
using testing_support::TestConsole;

namespace {

// A program under test that shows nothing fails its own case, not the whole binary.
TEST(TestConsoleItself, LastShownWithoutAScreenIsAFailureOfTheCase) {
  // The block must raise exactly one nonfatal failure carrying this text; a crash, a fatal failure
  // or a silent pass fails this test.
  EXPECT_NONFATAL_FAILURE(
      {
        TestConsole t;
        EXPECT_EQ(t.last_shown().rows(), 25);
      },
      "the program sent no screen to the terminal");
}

// The limit is in seconds: inkey(4) advances the fake clock to 4000 ms, returns 0 for no key and
// keeps the last key that was set before.
TEST(KeyWait, TimesOutWithZeroAndKeepsTheLastKey) {
  TestConsole t;
  t.console.set_last_key(42);
  EXPECT_EQ(t.console.inkey(4), 0);
  EXPECT_EQ(t.clock.now, 4000);
  EXPECT_EQ(t.console.last_key(), 42);
}

// The wait ends at 1500 ms with 'x'; 'y', typed at 1600, stays queued and is read once, so the
// next timed wait finds nothing.
TEST(KeyWait, AKeyDuringTheWaitEndsItAtOnceAndIsReadOnce) {
  TestConsole t;
  t.keys.type('x', 1500);
  t.keys.type('y', 1600);
  EXPECT_EQ(t.console.inkey(4), 'x');
  EXPECT_EQ(t.clock.now, 1500);
  EXPECT_EQ(t.console.last_key(), 'x');
  EXPECT_EQ(t.console.inkey(0), 'y');
  EXPECT_EQ(t.console.inkey(1), 0);
}

// Zero means no limit, so the clock runs on to the key at 90000 ms.
TEST(KeyWait, WithoutLimitWaitsForTheKey) {
  TestConsole t;
  t.keys.type('k', 90000);
  EXPECT_EQ(t.console.inkey(0), 'k');
  EXPECT_EQ(t.clock.now, 90000);
}

// The push drops 'a' and 'b'. Each '\r' reads as Enter, and 'z', typed at 10 ms, comes only after
// the pushed keys are used up.
TEST(PushedKeys, ReplaceTypedAheadKeysAndReadBeforeLaterOnes) {
  TestConsole t;
  t.keys.type('a');  // typed ahead
  t.keys.type('b');
  t.keys.type('z', 10);  // typed after the push
  t.console.push_keys(std::string(5, '\r'));
  for (int i = 0; i < 5; ++i) EXPECT_EQ(t.console.inkey(0), Enter) << i;
  EXPECT_EQ(t.console.last_key(), Enter);
  EXPECT_EQ(t.console.inkey(0), 'z');

  t.console.push_keys("12");
  // After the push of "12", nothing has been read, so '2' is dropped as well as '1', and only '9'
  // remains.
  t.console.push_keys("9");  // a second push drops what the first left
  EXPECT_EQ(t.console.inkey(0), '9');
  EXPECT_FALSE(t.console.has_pushed());
}

// Bytes are read as unsigned codes, so "\xff" gives 255 and not a negative value.
TEST(PushedKeys, CountAsCodesOfTheirBytes) {
  TestConsole t;
  t.console.push_keys("\xff\x05");
  EXPECT_EQ(t.console.inkey(0), 255);
  EXPECT_EQ(t.console.inkey(0), 5);
}

TEST(Tone, HoldsForTheWholeDuration) {
  struct Case {
    double ticks;
    std::int64_t ms;
  } cases[] = {{10, 549}, {5, 274}, {1, 54}, {18.2, 1000}};
  for (const auto& c : cases) {
    TestConsole t;
    t.backend.console_tone = true;
    t.console.tone(900, c.ticks);
    EXPECT_EQ(t.clock.slept, c.ms) << c.ticks;
    EXPECT_EQ(t.backend.last_hertz, 900);
    EXPECT_EQ(t.backend.last_ms, c.ms);
  }
}

// Without a console tone, each tone becomes a bell, throttled to one ring per half second, while
// every call still sleeps its full length: 54 + 54 + 400 + 54 + 549 ms.
TEST(Tone, OutsideTheConsoleRingsAtMostEveryHalfSecond) {
  TestConsole t;
  t.console.tone(900, 1);   // rings at 0
  t.console.tone(900, 1);   // 54 ms later: silent
  t.clock.sleep_ms(400);
  t.console.tone(900, 1);   // 508 ms after the first ring: rings
  t.console.tone(900, 10);  // silent, but still 549 ms long
  EXPECT_EQ(t.backend.bells, 2);
  EXPECT_EQ(t.backend.tones, 0);
  EXPECT_EQ(t.clock.slept, 54 * 3 + 549 + 400);
}

// Only the end of the outermost block presents; flush and a wait inside the block add nothing, and
// an unmatched end is ignored.
TEST(BufferedOutput, NestedBlocksSendOnceWhenTheOutermostEnds) {
  TestConsole t;
  t.console.inkey(0.001);  // sends the start screen
  const int before = t.backend.presents;
  t.console.begin_buffer();
  t.console.write("a");
  t.console.begin_buffer();
  t.console.write("b");
  t.console.end_buffer();
  t.console.flush();
  t.console.inkey(0.001);  // a wait inside a block does not send it either
  EXPECT_EQ(t.backend.presents, before);
  t.console.end_buffer();
  EXPECT_EQ(t.backend.presents, before + 1);
  t.console.end_buffer();  // an extra end does nothing
  t.console.flush();
  EXPECT_EQ(t.backend.presents, before + 1);
}

TEST(Bell, SendsWithoutTouchingTheScreen) {
  TestConsole t;
  const auto before = t.console.model().cells();
  t.console.set_pos(3, 4);
  t.console.bell();
  EXPECT_EQ(t.backend.bells, 1);
  EXPECT_EQ(t.console.model().cells(), before);
  EXPECT_EQ(t.console.row(), 3);
  EXPECT_EQ(t.console.col(), 4);
}

// The screen is presented before the command, then the terminal is suspended, resumed and
// repainted once each.
TEST(ShellRun, HandsTheTerminalOverAndRedrawsEverything) {
  TestConsole t;
  t.console.write("x");
  t.console.run_shell("true");
  EXPECT_EQ(t.shell.commands, std::vector<std::string>{"true"});
  EXPECT_EQ(t.backend.suspends, 1);
  EXPECT_EQ(t.backend.resumes, 1);
  EXPECT_EQ(t.backend.repaints, 1);
  EXPECT_GE(t.backend.presents, 1);  // the screen went out before the command
}

// "ab" takes 0x3F at columns 0 and 1; "c" at column 2 falls back to the standard 0x1F, and the
// console's colour string is unchanged.
TEST(WriteInColour, UsesTheGivenColourOnceOnly) {
  TestConsole t;
  t.console.set_colour("w+/b,w+/3");
  t.console.set_pos(0, 0);
  t.console.write("ab", "w+/3");
  t.console.write("c");
  EXPECT_EQ(t.attr(0, 0), 0x3F);
  EXPECT_EQ(t.attr(0, 2), 0x1F);
  EXPECT_EQ(t.console.colour(), "W+/B,W+/BG,N/N,N/N,W+/BG");
}

}  // namespace
