// Key waits and what is not a key: a key that names nothing, a resize, a
// keyboard whose input has ended.
#include <gtest/gtest.h>

#include <string>

#include "platform/terminal/console.hpp"
#include "platform/terminal/field_reader.hpp"
#include "platform/terminal/keys.hpp"
#include "platform/terminal/message_box.hpp"
#include "support/test_console.hpp"

namespace key = platform::key;
using testing_support::TestConsole;

namespace {

// The queued NoKeyboard makes inkey() run its whole limit on the test clock, seconds times 1000
// ms, then give 0 and leave the last key alone, for both a whole and a fractional wait.
TEST(NoKeyboard, ATimedWaitTakesItsWholeTimeAndGivesNoKey) {
  for (double seconds : {4.0, 0.5}) {
    TestConsole t;
    t.console.set_last_key(key::Up);
    t.keys.type(key::NoKeyboard);
    EXPECT_EQ(t.console.inkey(seconds), 0) << seconds;
    EXPECT_EQ(t.clock.now, static_cast<std::int64_t>(seconds * 1000)) << seconds;
    EXPECT_EQ(t.console.last_key(), key::Up) << seconds;
  }
}

// A limit of 0 means no limit, so with no keyboard inkey() gives Esc and records it as the last
// key.
TEST(NoKeyboard, AWaitWithoutLimitReadsEsc) {
  TestConsole t;
  t.console.set_last_key(key::Up);
  t.keys.type(key::NoKeyboard);
  EXPECT_EQ(t.console.inkey(0), key::Esc);
  EXPECT_EQ(t.console.last_key(), key::Esc);
}

// The resize at 1000 ms repaints, and the wait goes on until x at 3500 ms. The second wait starts
// at 3500, repaints at 4000 and runs out at 3500 + 2000 = 5500.
TEST(Resize, RepaintsTheModelAndTheWaitGoesOnForTheTimeLeft) {
  TestConsole t;
  t.console.write_at(3, 4, "kept");
  t.keys.type(key::Resize, 1000);
  t.keys.type('x', 3500);
  const int repaints = t.backend.repaints;
  EXPECT_EQ(t.console.inkey(4), 'x');
  EXPECT_EQ(t.clock.now, 3500);
  EXPECT_EQ(t.backend.repaints, repaints + 1);
  EXPECT_EQ(t.console.last_key(), 'x');

  // A resize is no key: a wait that runs out after one still gives 0, on time.
  t.console.set_last_key(key::Down);
  t.keys.type(key::Resize, 4000);
  EXPECT_EQ(t.console.inkey(2), 0);
  EXPECT_EQ(t.clock.now, 5500);
  EXPECT_EQ(t.console.last_key(), key::Down);
  EXPECT_EQ(t.backend.repaints, repaints + 2);
}

// Other ends inkey(4) at 700 ms instead of being waited through.
TEST(KeyThatNamesNothing, EndsAWaitForAnyKey) {
  TestConsole t;
  t.keys.type(key::Other, 700);
  t.keys.type('y', 900);
  EXPECT_EQ(t.console.inkey(4), key::Other);
  EXPECT_EQ(t.clock.now, 700);
  EXPECT_EQ(t.console.inkey(0), 'y');
}

// Both Other keys are ignored, x overwrites a, and Enter ends the read.
TEST(KeyThatNamesNothing, TheFieldReaderPassesItOver) {
  TestConsole t;
  std::string value = "ab";
  platform::FieldReader reader;
  reader.add(9, 33, value);
  t.keys.type(key::Other);
  t.keys.type('x');
  t.keys.type(key::Other);
  t.keys.type(key::Enter);
  EXPECT_EQ(reader.read(), key::Enter);
  EXPECT_EQ(value, "xb");
  EXPECT_EQ(t.keys.remaining(), 0u);
}

// Each Other is a wait that does not end the box; only Enter does, making three waits.
TEST(KeyThatNamesNothing, DoesNotDismissAMessageBox) {
  TestConsole t;
  t.keys.type(key::Other);
  t.keys.type(key::Other);
  t.keys.type(key::Enter);
  platform::message_box("texto");
  EXPECT_EQ(t.keys.waits, 3);
  EXPECT_EQ(t.keys.remaining(), 0u);
}

}  // namespace
