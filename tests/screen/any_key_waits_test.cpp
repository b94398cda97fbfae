// The status row's waits for any key, with keys that name nothing and without a keyboard.
#include <gtest/gtest.h>

#include <string>

#include "platform/terminal/keys.hpp"
#include "screen/form_frame.hpp"
#include "screen/status.hpp"
#include "support/test_console.hpp"

namespace key = platform::key;
using testing_support::TestConsole;

namespace {

// The error wait first lets the clock run this long and then waits up to four seconds for a key,
// so the key times below are offsets from it.
constexpr std::int64_t kErrorToneMs = 549;

// Other arrives at 1549 ms, inside a wait that would last to 4549, so the clock stops there and
// Other becomes the last key.
TEST(AnyKeyWait, AKeyThatNamesNothingEndsTheErrorWaitAndIsConsumed) {
  TestConsole t;
  t.keys.type(key::Other, kErrorToneMs + 1000);
  t.keys.type('z', kErrorToneMs + 1200);
  sivre::G_ERRO("erro");
  EXPECT_EQ(t.clock.now, kErrorToneMs + 1000);
  EXPECT_EQ(t.console.last_key(), key::Other);
  EXPECT_EQ(t.console.inkey(0), 'z');  // the caller's next key is the next one typed
}

TEST(AnyKeyWait, AKeyThatNamesNothingEndsTheKeyHelpWait) {
  TestConsole t;
  t.keys.type(key::Other, 5000);
  t.keys.type('z', 6000);
  sivre::G_BARHLP(6);
  EXPECT_EQ(t.clock.now, 5000);
  EXPECT_EQ(t.console.inkey(0), 'z');
}

TEST(AnyKeyWait, TheQuestionStillIgnoresAKeyThatNamesNothing) {
  TestConsole t;
  t.keys.type(key::Other);
  t.keys.type('s');
  EXPECT_TRUE(sivre::G_CONF("Confirma os Dados"));
  EXPECT_EQ(t.keys.remaining(), 0u);
}

// NoKeyboard cannot end the wait, so it runs its full 549 + 4000 = 4549 ms, and row 24 comes back
// as it was.
TEST(AnyKeyWait, WithoutAKeyboardTheErrorStaysItsFourSecondsAndTheLastKeyIsKept) {
  TestConsole t;
  t.console.set_last_key(key::Up);
  t.keys.type(key::NoKeyboard);
  const std::string before = t.row_text(24);
  sivre::G_ERRO("erro");
  EXPECT_EQ(t.clock.now, kErrorToneMs + 4000);
  EXPECT_EQ(t.console.last_key(), key::Up);
  EXPECT_EQ(t.row_text(24), before);
}

}  // namespace
