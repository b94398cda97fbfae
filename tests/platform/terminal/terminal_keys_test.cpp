// The whole road of a key, from the bytes a terminal sends to the system's code:
// the terminal library with the real description, the sequences the backend
// binds, and the decoder. Each description's own sequences come from terminfo.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "platform/terminal/curses_backend.hpp"
#include "platform/terminal/key_decoder.hpp"
#include "platform/terminal/keys.hpp"
#include "support/pty_terminal.hpp"
#include "support/terminfo_strings.hpp"

namespace key = platform::key;

namespace {

// A backend on a pseudo-terminal, for the road of one key at a time.
class KeyTerminal : public testing_support::PtyTerminal {
 public:
  using PtyTerminal::PtyTerminal;

  // The code of the key these bytes make. An Enter typed right after must come
  // next: nothing of the bytes may be left over, nor swallow what follows.
  int key_for(const std::string& bytes, bool& clean) {
    output();
    type(bytes + "\r");
    // Generous limits: only a failing case waits them out, and a loaded machine may be slow.
    const int code = backend().read_key(10000);
    clean = backend().read_key(10000) == key::Enter;
    output();
    return code;
  }
};

// The descriptions users bring, and vt100 and the fallback, which lack sequences
// for some keys: the backend binds what terminals send for those.
const char* const kDescriptions[] = {"xterm-256color", "screen", "tmux-256color", "linux", "vt100",
                                     "no-such-terminal"};
// Those that name every key of the table.
bool names_every_key(const std::string& term) { return term != "vt100"; }

struct CapKey {
  const char* cap;
  int code;
  bool every_description_has_it;
};

// The keys of the table and the in-field keys, by the capability that holds each one's sequence.
const CapKey kCapKeys[] = {
    {"kcuu1", key::Up, true},        {"kcud1", key::Down, true},     {"kcub1", key::Left, true},
    {"kcuf1", key::Right, true},     {"khome", key::Home, true},     {"kend", key::End, true},
    {"kpp", key::PgUp, true},        {"knp", key::PgDn, true},       {"kich1", key::Ins, true},
    {"kdch1", key::Del, true},       {"kbs", key::Backspace, true},  {"kcbt", key::ShiftTab, true},
    {"kf1", key::F1, true},          {"kf2", key::F2, true},         {"kf10", key::F2 - 8, true},
    {"kHOM5", key::CtrlHome, false}, {"kLFT5", key::CtrlLeft, false}, {"kRIT5", key::CtrlRight, false},
    {"kent", key::Enter, false},
};

TEST(TerminalKeys, EachDescriptionsOwnSequencesDecodeToTheSystemsCodes) {
  for (const char* term : kDescriptions) {
    KeyTerminal t(term);
    ASSERT_TRUE(t.started()) << term;
    for (const CapKey& k : kCapKeys) {
      const std::string seq = testing_support::terminfo_string(k.cap);
      if (seq.empty()) {
        EXPECT_FALSE(k.every_description_has_it && names_every_key(term)) << term << " has no " << k.cap;
        continue;
      }
      bool clean = false;
      EXPECT_EQ(t.key_for(seq, clean), k.code) << term << " " << k.cap;
      EXPECT_TRUE(clean) << term << " " << k.cap;
    }
  }
}

struct BytesKey {
  const char* name;
  std::string bytes;
  int code;
};

// What terminals send whatever their description says: plain bytes, and the
// xterm notation that tmux uses for every TERM (Ctrl with a key, Shift+Tab).
const BytesKey kSentByEveryTerminal[] = {
    {"enter", "\r", key::Enter},
    {"tab", "\t", key::Tab},
    {"esc", "\033", key::Esc},
    {"backspace as delete", "\177", key::Backspace},
    {"backspace as ctrl h", "\b", key::Backspace},
    {"ctrl s", "\023", key::Left},
    {"ctrl q", "\021", 17},
    {"letter", "s", 's'},
    {"e acute in UTF-8", "\xc3\xa9", 130},
    {"alt letter", "\033f", key::AltBase + 'f'},
    {"shift tab", "\033[Z", key::ShiftTab},
    {"ctrl home", "\033[1;5H", key::CtrlHome},
    {"ctrl left", "\033[1;5D", key::CtrlLeft},
    {"ctrl right", "\033[1;5C", key::CtrlRight},
    {"up in either cursor mode", "\033[A", key::Up},
    {"down in either cursor mode", "\033OB", key::Down},
    {"home as tmux sends it", "\033[1~", key::Home},
    {"end as tmux sends it", "\033[4~", key::End},
    {"insert", "\033[2~", key::Ins},
    {"delete", "\033[3~", key::Del},
    {"page up", "\033[5~", key::PgUp},
    {"page down", "\033[6~", key::PgDn},
    {"f1 as xterm sends it", "\033OP", key::F1},
    {"f12, no meaning here", "\033[24~", key::Other},
    {"shift f3, no meaning here", "\033[1;2R", key::Other},
    {"a sequence nothing names", "\033[99~", key::Other},
};

TEST(TerminalKeys, WhatEveryTerminalSendsDecodesUnderEachDescription) {
  for (const char* term : kDescriptions) {
    KeyTerminal t(term);
    ASSERT_TRUE(t.started()) << term;
    for (const BytesKey& k : kSentByEveryTerminal) {
      bool clean = false;
      EXPECT_EQ(t.key_for(k.bytes, clean), k.code) << term << " " << k.name;
      EXPECT_TRUE(clean) << term << " " << k.name;
    }
  }
}

TEST(TerminalKeys, AnUnknownEmptyOrUnusableTermTakesTheFallback) {
  const struct {
    const char* term;
    const char* used;
  } cases[] = {
      {"xterm-256color", "xterm-256color"}, {"vt100", "vt100"}, {"xterm-kitty", "linux"},
      {"dumb", "linux"}, {"", "linux"}, {nullptr, "linux"},
  };
  for (const auto& c : cases) {
    KeyTerminal t(c.term);
    ASSERT_TRUE(t.started()) << (c.term ? c.term : "(none)");
    EXPECT_EQ(t.description(), c.used) << (c.term ? c.term : "(none)");
  }
}

// Over ssh a sequence may come in two pieces. One the library does not know (here
// one that names nothing) reaches the decoder, which waits for the rest: none of it is
// typed. The second piece goes as soon as the library has taken the first, through a
// pipe, which has it there to read at once.
TEST(TerminalKeys, ASequenceInTwoPiecesWithinTheEscapeDelayIsOneKey) {
  using Clock = std::chrono::steady_clock;
  for (const char* term : {"xterm-256color", "screen", "linux"}) {
    KeyTerminal t(term, 25, 80, KeyTerminal::Keyboard::Pipe);
    ASSERT_TRUE(t.started()) << term;
    // A try counts only when the second piece surely came within the delay; one
    // that a loaded machine held back longer is tried again.
    for (int attempt = 0; attempt < 50; ++attempt) {
      Clock::time_point last_unread = Clock::now();
      Clock::time_point second_sent;
      t.type("\033[9");
      std::thread rest([&] {
        // The time taken before each look: the first piece was read after the last look that found it.
        for (Clock::time_point look = Clock::now(); t.unread() > 0; look = Clock::now()) last_unread = look;
        t.type("9~\r");
        second_sent = Clock::now();
      });
      const int code = t.backend().read_key(10000);
      const int next = t.backend().read_key(10000);
      rest.join();
      const bool in_time = second_sent - last_unread < std::chrono::milliseconds(platform::kEscDelayMs / 2);
      if (!in_time) {
        for (int k = next; k != key::Enter && k != key::None;) k = t.backend().read_key(1000);
        continue;
      }
      EXPECT_EQ(code, key::Other) << term;
      EXPECT_EQ(next, key::Enter) << term << ": the rest of the sequence was typed";
      break;
    }
  }
}

}  // namespace

namespace {
// A clock on a loaded machine: every reading comes a few milliseconds after the last.
class SlowClock final : public platform::Clock {
 public:
  std::int64_t now_ms() override { return now_ += 3; }
  void sleep_ms(std::int64_t ms) override { now_ += ms; }
  std::time_t wall_time() override { return 0; }

 private:
  std::int64_t now_ = 0;
};
}  // namespace

// The time left is taken from one reading of the clock: from two, the second one past
// the end, it came out negative, which the kernel takes for a wait without limit.
TEST(TerminalKeys, ATimedWaitEndsWhenTheClockPassesItsEndBetweenTwoReadings) {
  SlowClock clock;
  KeyTerminal t("xterm-256color", 25, 80, KeyTerminal::Keyboard::Pipe, &clock);
  ASSERT_TRUE(t.started());
  // Where the wait would never end, a key ends it after a generous limit: only a failing case waits it out.
  std::mutex m;
  std::condition_variable done_cv;
  bool done = false, rescued = false;
  std::thread rescue([&] {
    std::unique_lock lock(m);
    if (done_cv.wait_for(lock, std::chrono::seconds(20), [&] { return done; })) return;
    rescued = true;
    t.type("x");
  });
  const int code = t.backend().read_key(4);
  {
    const std::lock_guard lock(m);
    done = true;
  }
  done_cv.notify_one();
  rescue.join();
  EXPECT_FALSE(rescued) << "the wait had no end";
  EXPECT_EQ(code, key::None);
}
