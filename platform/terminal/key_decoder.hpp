#pragma once
#include <deque>
#include <span>
#include <string>

namespace platform {

// One read from the terminal library: a key it recognised by the terminal's
// description (its own key code), or a character (Unicode in a UTF-8 locale,
// else a byte) that it did not turn into a key.
struct TermInput {
  enum Kind { Char, Key } kind = Char;
  int value = 0;
  static TermInput ch(int c) { return {Char, c}; }
  static TermInput named(int code) { return {Key, code}; }
};

// Library key codes the backend binds to sequences that descriptions often
// lack; far above the codes the library hands out for a description's own
// extended keys, so the two never meet.
namespace bound_key {
inline constexpr int CtrlHome = 0x6000;
inline constexpr int CtrlLeft = 0x6001;
inline constexpr int CtrlRight = 0x6002;
}  // namespace bound_key

// A sequence and the library key code it is bound to.
struct BoundSequence {
  const char* bytes;
  int code;
};
// What xterm and tmux send for these keys whatever the description says.
std::span<const BoundSequence> bound_sequences();

// Turns what the terminal delivers into the system's key codes. Escape
// sequences the library did not recognise arrive byte by byte: they are
// gathered here and come out as one key::Other, so no part of them is ever
// typed into a field. Pure: the caller does the reading and the waiting.
class KeyDecoder {
 public:
  explicit KeyDecoder(bool utf8 = true) : utf8_(utf8) {}

  void feed(TermInput in);
  // Nothing more came in the time wait_ms() asked for: what is held ends as it stands.
  void expire();
  // -1: no sequence under way; else how long to wait for its next part.
  int wait_ms() const;
  bool ready() const { return !out_.empty(); }
  int take();
  // Forgets everything held and decoded, as when typed-ahead keys are dropped.
  void reset();

 private:
  enum class State { Idle, Esc, Csi, Ss3 };
  void idle(TermInput in);
  void emit(int code) { out_.push_back(code); }

  bool utf8_;
  State state_ = State::Idle;
  std::string seq_;  // the bytes after ESC of a sequence under way
  std::deque<int> out_;
};

// The escape delay: how long Esc waits to tell itself from the start of a sequence.
inline constexpr int kEscDelayMs = 25;

}  // namespace platform
