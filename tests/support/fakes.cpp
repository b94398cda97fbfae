/*
 * Serves scripted keys against the fake clock: each read records the mouse state, runs on_wait,
 * then returns a due key or moves the clock on by the timeout.
 */
#include "support/fakes.hpp"

namespace testing_support {

int ScriptedKeys::read_key(int timeout_ms) {
  mouse_at_wait.push_back(mouse_on);
  if (on_wait) on_wait();
  ++waits;
  if (next_ >= keys_.size()) {
    // A negative timeout waits forever, which with no keys left could never end.
    if (timeout_ms < 0) throw KeysExhausted();
    clock_.now += timeout_ms;
    return platform::key::None;
  }
  const auto& k = keys_[next_];
  if (k.at > clock_.now) {
    if (timeout_ms >= 0 && k.at > clock_.now + timeout_ms) {
      clock_.now += timeout_ms;
      return platform::key::None;
    }
    clock_.now = k.at;
  }
  ++next_;
  // Each MouseClick takes the oldest queued click.
  if (k.code == platform::key::MouseClick) {
    // Typed as a bare code (the fuzzer does), it is a report without a place.
    have_click_ = !clicks_.empty();
    if (have_click_) {
      last_click_ = clicks_.front();
      clicks_.pop_front();
    }
  }
  return k.code;
}

bool ScriptedKeys::last_click(int& row, int& col) {
  if (!have_click_) return false;
  row = last_click_.first;
  col = last_click_.second;
  return true;
}

}  // namespace testing_support
