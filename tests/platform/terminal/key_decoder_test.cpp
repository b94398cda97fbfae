/*
 * Checks how KeyDecoder turns curses input units, named keys or characters, into platform key
 * codes. Input is fed one unit at a time with feed(); ready() and take() hand out finished codes.
 * wait_ms() tells the caller whether a sequence is pending and how long to wait, and expire() ends
 * it as if that wait ran out. Tables cover named keys, characters with and without UTF-8, and
 * escape sequences; separate tests follow an overlong sequence and the wait values step by step.
 */
#include <gtest/gtest.h>

// Must be defined before curses.h so that the wide-character declarations are visible.
#define NCURSES_WIDECHAR 1
#include <curses.h>

#include <string>
#include <vector>

#include "platform/terminal/key_decoder.hpp"
#include "platform/terminal/keys.hpp"

namespace key = platform::key;
using platform::KeyDecoder;
using platform::TermInput;

namespace {

// Everything the units give, with silence (the escape delay passing) after the last.
std::vector<int> decode(const std::vector<TermInput>& units, bool utf8 = true) {
  // The flag picks between mapping characters through code page 437 and passing byte values
  // through, as the character table shows.
  KeyDecoder d(utf8);
  std::vector<int> out;
  for (const TermInput& u : units) {
    d.feed(u);
    while (d.ready()) out.push_back(d.take());
  }
  // wait_ms() is -1 only when nothing is pending; any other value means part of a sequence is
  // held, and expire() makes the decoder give it out as if the delay had passed.
  if (d.wait_ms() >= 0) d.expire();
  while (d.ready()) out.push_back(d.take());
  return out;
}

std::vector<TermInput> chars(const std::u32string& s) {
  std::vector<TermInput> v;
  for (char32_t c : s) v.push_back(TermInput::ch(static_cast<int>(c)));
  return v;
}

struct NamedCase {
  const char* name;
  int library_code;
  int code;
};

// Function keys past the ones mapped here, shifted ones and codes above KEY_MAX all come out as
// key::Other.
TEST(KeyDecoder, KeysTheLibraryNamed) {
  const NamedCase cases[] = {
      {"up", KEY_UP, key::Up},
      {"down", KEY_DOWN, key::Down},
      {"left", KEY_LEFT, key::Left},
      {"right", KEY_RIGHT, key::Right},
      {"home", KEY_HOME, key::Home},
      {"end", KEY_END, key::End},
      {"page up", KEY_PPAGE, key::PgUp},
      {"page down", KEY_NPAGE, key::PgDn},
      {"shift tab", KEY_BTAB, key::ShiftTab},
      {"backspace", KEY_BACKSPACE, key::Backspace},
      {"delete", KEY_DC, key::Del},
      {"insert", KEY_IC, key::Ins},
      {"keypad enter", KEY_ENTER, key::Enter},
      {"keypad upper left", KEY_A1, key::Home},
      {"keypad lower left", KEY_C1, key::End},
      {"keypad upper right", KEY_A3, key::PgUp},
      {"keypad lower right", KEY_C3, key::PgDn},
      {"vt220 find", KEY_FIND, key::Home},
      {"vt220 select", KEY_SELECT, key::End},
      {"ctrl home", platform::bound_key::CtrlHome, key::CtrlHome},
      {"ctrl left", platform::bound_key::CtrlLeft, key::CtrlLeft},
      {"ctrl right", platform::bound_key::CtrlRight, key::CtrlRight},
      {"f1", KEY_F(1), key::F1},
      {"f2", KEY_F(2), key::F2},
      {"f10", KEY_F(10), key::F2 - 8},
      {"f11", KEY_F(11), key::Other},
      {"shifted f3", KEY_F(15), key::Other},
      {"a description's own extended key", KEY_MAX + 7, key::Other},
      {"resize", KEY_RESIZE, key::Resize},
  };
  for (const auto& c : cases) EXPECT_EQ(decode({TermInput::named(c.library_code)}), std::vector<int>{c.code}) << c.name;
}

struct CharCase {
  const char* name;
  char32_t ch;
  bool utf8;
  std::vector<int> codes;
};

// Control characters map to editing keys or keep their own code, and 0 gives no key at all. Under
// UTF-8, characters go through code page 437 and anything outside it is Other; without UTF-8, a
// byte value passes unchanged and a wider one is Other.
TEST(KeyDecoder, CharactersAndControlKeys) {
  const CharCase cases[] = {
      {"carriage return", U'\r', true, {key::Enter}},
      {"line feed", U'\n', true, {key::Enter}},
      {"tab", U'\t', true, {key::Tab}},
      {"delete character", 127, true, {key::Backspace}},
      {"ctrl h", 8, true, {key::Backspace}},
      {"ctrl s is left", 19, true, {key::Left}},
      {"ctrl q keeps its code", 17, true, {17}},
      {"ctrl space is nothing", 0, true, {}},
      {"letter", U'a', true, {'a'}},
      {"blank", U' ', true, {32}},
      {"tilde", U'~', true, {126}},
      {"e acute through code page 437", U'\u00e9', true, {130}},
      {"c cedilla through code page 437", U'\u00e7', true, {135}},
      {"line character through code page 437", U'\u2500', true, {196}},
      {"no-break space through code page 437", U'\u00a0', true, {255}},
      {"euro sign, not in code page 437", U'\u20ac', true, {key::Other}},
      {"byte without UTF-8", 0xE9, false, {0xE9}},
      {"wide character without UTF-8", 0x2500, false, {key::Other}},
  };
  for (const auto& c : cases) EXPECT_EQ(decode({TermInput::ch(static_cast<int>(c.ch))}, c.utf8), c.codes) << c.name;
}

struct SequenceCase {
  const char* name;
  std::vector<TermInput> units;
  std::vector<int> codes;
};

// Esc plus a printable gives AltBase plus that character, while Esc plus a control or named key
// gives Esc followed by that key. ESC [ or ESC O followed by silence counts as Alt; a longer
// unknown or interrupted sequence becomes a single Other, followed by the key that broke it.
TEST(KeyDecoder, EscapeAltAndSequencesTheLibraryDidNotKnow) {
  const SequenceCase cases[] = {
      {"esc alone", chars(U"\033"), {key::Esc}},
      {"esc twice", chars(U"\033\033"), {key::Esc, key::Esc}},
      {"alt letter", chars(U"\033x"), {key::AltBase + 'x'}},
      {"alt capital", chars(U"\033F"), {key::AltBase + 'F'}},
      {"esc then a control key", chars(U"\033\r"), {key::Esc, key::Enter}},
      {"esc then a key the library named", {TermInput::ch(27), TermInput::named(KEY_UP)}, {key::Esc, key::Up}},
      {"unknown sequence is one key", chars(U"\033[99~"), {key::Other}},
      {"cursor report of shift f3", chars(U"\033[1;2R"), {key::Other}},
      {"unknown single shift three", chars(U"\033Ox"), {key::Other}},
      {"single shift three with a modifier", chars(U"\033O5P"), {key::Other}},
      {"linux console function key", chars(U"\033[[Z"), {key::Other}},
      {"sequence then typing", chars(U"\033[99~ab"), {key::Other, 'a', 'b'}},
      {"two unknown sequences", chars(U"\033[24~\033[23~"), {key::Other, key::Other}},
      {"broken off by a key", {TermInput::ch(27), TermInput::ch('['), TermInput::ch('9'), TermInput::named(KEY_DOWN)},
       {key::Other, key::Down}},
      {"broken off by a control character", chars(U"\033[9\r"), {key::Other, key::Enter}},
      {"esc and bracket, then silence", chars(U"\033["), {key::AltBase + '['}},
      {"esc and O, then silence", chars(U"\033O"), {key::AltBase + 'O'}},
      {"half a sequence, then silence", chars(U"\033[1;"), {key::Other}},
  };
  for (const auto& c : cases) EXPECT_EQ(decode(c.units), c.codes) << c.name;
}

// Forty digits run past what the decoder holds, so it gives Other first; after that only digits,
// '~' or 'x' may follow.
TEST(KeyDecoder, AnOverlongSequenceEndsAsOneKey) {
  std::u32string s = U"\033[";
  s += std::u32string(40, U'1');
  const std::vector<int> got = decode(chars(s + U"~x"));
  ASSERT_FALSE(got.empty());
  EXPECT_EQ(got.front(), key::Other);
  // What follows the cut is never a stray Esc or bracket.
  for (int code : got) EXPECT_TRUE(code == key::Other || code == '1' || code == '~' || code == 'x') << code;
}

// -1 at rest; after '[', the full escape delay; reset() clears the pending "[2", so '~' comes out
// as a plain character.
TEST(KeyDecoder, WaitsOnlyWhileASequenceIsUnderWay) {
  KeyDecoder d;
  EXPECT_EQ(d.wait_ms(), -1);
  d.feed(TermInput::ch(27));
  EXPECT_FALSE(d.ready());
  // The library has already waited its escape delay before handing ESC over alone.
  EXPECT_EQ(d.wait_ms(), 0);
  d.feed(TermInput::ch('['));
  EXPECT_EQ(d.wait_ms(), platform::kEscDelayMs);
  d.feed(TermInput::ch('2'));
  EXPECT_FALSE(d.ready());
  d.reset();  // typed-ahead keys dropped: the half sequence goes with them
  EXPECT_EQ(d.wait_ms(), -1);
  d.feed(TermInput::ch('~'));
  ASSERT_TRUE(d.ready());
  EXPECT_EQ(d.take(), '~');
}

}  // namespace
