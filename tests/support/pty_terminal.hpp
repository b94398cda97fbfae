#pragma once
#include <optional>
#include <string>

#include <sys/ioctl.h>

#include "platform/base/clock.hpp"
#include "platform/terminal/curses_backend.hpp"

namespace testing_support {

// An environment variable set (or unset, with nullptr) for the length of a scope.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// A backend started on a fresh pseudo-terminal of the given size, described as
// `term`, in a UTF-8 locale; the test types into the master side and reads there
// what the backend wrote. With a keyboard on a pipe, what is typed is there to read
// at once: a pseudo-terminal hands it on in the kernel's own time. The backend reads
// the given clock, or the system's.
class PtyTerminal {
 public:
  enum class Keyboard { Terminal, Pipe };
  explicit PtyTerminal(const char* term, unsigned short rows = 25, unsigned short cols = 80,
                       Keyboard keyboard = Keyboard::Terminal, platform::Clock* clock = nullptr);
  ~PtyTerminal();
  PtyTerminal(const PtyTerminal&) = delete;
  PtyTerminal& operator=(const PtyTerminal&) = delete;

  bool started() const { return started_; }
  platform::CursesBackend& backend() { return *backend_; }
  std::string description() const { return backend_ ? backend_->description() : std::string(); }
  // The terminal side's name, for a command that writes to it.
  std::string slave_name() const;

  void type(const std::string& bytes);
  // Bytes typed that the backend has not read yet.
  int unread() const;
  // What the backend wrote since the last look (the pseudo-terminal's buffer must not fill).
  std::string output();
  // What the start wrote, which output() does not give.
  const std::string& start_output() const { return start_output_; }
  // The terminal takes another size, as a window resized under the program.
  void resize(unsigned short rows, unsigned short cols);

 private:
  ScopedEnv term_, lang_, lc_all_, lc_ctype_;
  std::string locale_;
  platform::SystemClock clock_;
  int master_ = -1, slave_ = -1;
  int keys_in_ = -1, keys_out_ = -1;  // where the backend reads keys, where the test types them
  std::optional<platform::CursesBackend> backend_;
  bool started_ = false;
  std::string start_output_;
};

}  // namespace testing_support
