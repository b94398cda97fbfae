#pragma once
#include <string>
#include <utility>

namespace platform {

// The system shell, through which every command line runs.
inline constexpr char kSystemShell[] = "/bin/sh";

// Runs a command line through the system shell and waits for it. A test hands
// its own runner (a recording one) to the Console's constructor.
class ShellRunner {
 public:
  virtual ~ShellRunner() = default;
  // The wait status of the shell, as waitpid gives it. Negative when the shell could
  // not be started: minus the system's error number (E2BIG, ENOENT, ...).
  virtual int run(const std::string& command) = 0;
};

class PosixShell final : public ShellRunner {
 public:
  // The system shell; a test may name another one (bash, which keeps the signal mask
  // it is started with, is /bin/sh on many systems).
  explicit PosixShell(std::string shell = kSystemShell) : shell_(std::move(shell)) {}
  int run(const std::string& command) override;

 private:
  std::string shell_;
};

// The command text quoted as one literal word for the POSIX shell.
std::string shell_quote(const std::string& text);

}  // namespace platform
