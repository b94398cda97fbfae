#pragma once
#include <csignal>
#include <initializer_list>
#include <string_view>

namespace platform::rescue {

// What a fatal signal needs to give the terminal back, kept where its handler can
// reach it without allocating: set up when the terminal is taken, read by the handler.

// Every signal whose default action ends the process (the real-time ones too).
const sigset_t& fatal_mask();

// Returns once the program's process group has the foreground of its terminal
// among these descriptors. Started in the background (`sivre &`), it stops until the
// shell brings it forward, as interactive shells do: until then the terminal has the
// modes of the shell's line editor, not the user's. It goes on at once where nothing
// can stop it (SIGTTIN ignored or blocked, an orphaned process group).
void wait_for_foreground(std::initializer_list<int> fds);

// Saves the modes of every terminal among these descriptors, once per terminal
// however many of them lead to it; what the handler and restore_modes() put back.
void save_modes(std::initializer_list<int> fds);
int saved_count();
int saved_fd(int i);
// The saved modes back on every saved terminal, at once.
void restore_modes();

// Where the handler writes, and what: the plain state of the terminal and the way to
// switch mouse reports off. Longer texts than the handler's room are dropped.
void set_output(int fd);
void set_reset(std::string_view reset);
void set_mouse_off(std::string_view mouse_off);
void set_mouse_on(bool on);
// The Linux console's bell was changed: the handler gives it back its own tone.
void set_toned();
// The Linux console's bell back to its own frequency and duration.
inline constexpr std::string_view kBellDefaults = "\033[10]\033[11]";

// The handler on every fatal signal; a signal ignored when the program started stays ignored.
void install();

// The dispositions from before install(), and nothing left for the handler to write.
void uninstall();

// For as long as it lives (while a command has the terminal), the signals that would
// end the program wait. Not the keyboard's INT and QUIT, which reach the command
// while the waiting program ignores them; not the program's own faults; not what is
// ignored anyway.
class HeldSignals {
 public:
  HeldSignals();
  ~HeldSignals();
  HeldSignals(const HeldSignals&) = delete;
  HeldSignals& operator=(const HeldSignals&) = delete;
  // A signal that came meanwhile and waits, or 0.
  int waiting() const;

 private:
  sigset_t held_;
  sigset_t old_;
};

// Ends the process as the signal's default action does. Async-signal-safe.
[[noreturn]] void die_of(int sig);

}  // namespace platform::rescue
