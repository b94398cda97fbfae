// The whole road of a key, from the bytes a terminal sends to the system's code:
// the terminal library with the real description, the sequences the backend
// binds, and the decoder. Each description's own sequences come from terminfo.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <optional>
#include <string>

#include "platform/base/clock.hpp"
#include "platform/terminal/curses_backend.hpp"
#include "platform/terminal/keys.hpp"
#include "support/terminfo_strings.hpp"

namespace key = platform::key;

namespace {

class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) setenv(name, value, 1);
    else unsetenv(name);
  }
  ~ScopedEnv() {
    if (old_) setenv(name_, old_->c_str(), 1);
    else unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// A backend on a fresh pseudo-terminal, described as `term`; the test types into the master side.
class PtyTerminal {
 public:
  explicit PtyTerminal(const char* term)
      : term_("TERM", term), lang_("LANG", "C.UTF-8"), lc_all_("LC_ALL", nullptr), lc_ctype_("LC_CTYPE", nullptr),
        locale_(std::setlocale(LC_CTYPE, nullptr)) {
    winsize ws{};
    ws.ws_row = 25;
    ws.ws_col = 80;
    if (::openpty(&master_, &slave_, nullptr, nullptr, &ws) != 0) return;
    ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
    backend_.emplace(clock_, slave_, slave_);
    started_ = backend_->start();
    drain();
  }
  ~PtyTerminal() {
    if (backend_) backend_->shutdown();
    backend_.reset();
    if (slave_ >= 0) ::close(slave_);
    if (master_ >= 0) ::close(master_);
    std::setlocale(LC_CTYPE, locale_.c_str());
  }
  bool started() const { return started_; }
  std::string description() const { return backend_ ? backend_->description() : std::string(); }

  // The code of the key these bytes make. An Enter typed right after must come
  // next: nothing of the bytes may be left over, nor swallow what follows.
  int key_for(const std::string& bytes, bool& clean) {
    drain();
    const std::string typed = bytes + "\r";
    (void)!::write(master_, typed.data(), typed.size());
    // Generous limits: only a failing case waits them out, and a loaded machine may be slow.
    const int code = backend_->read_key(10000);
    clean = backend_->read_key(10000) == key::Enter;
    drain();
    return code;
  }

 private:
  // What the library writes must not fill the pseudo-terminal's buffer.
  void drain() {
    char buf[4096];
    while (master_ >= 0 && ::read(master_, buf, sizeof buf) > 0) {
    }
  }

  ScopedEnv term_, lang_, lc_all_, lc_ctype_;
  std::string locale_;
  platform::SystemClock clock_;
  int master_ = -1, slave_ = -1;
  std::optional<platform::CursesBackend> backend_;
  bool started_ = false;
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
    PtyTerminal t(term);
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
    PtyTerminal t(term);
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
    PtyTerminal t(c.term);
    ASSERT_TRUE(t.started()) << (c.term ? c.term : "(none)");
    EXPECT_EQ(t.description(), c.used) << (c.term ? c.term : "(none)");
  }
}

}  // namespace
