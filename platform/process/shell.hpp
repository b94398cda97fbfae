#pragma once
#include <string>

namespace platform {

// Runs a command line through the system shell and waits for it.
class ShellRunner {
 public:
  virtual ~ShellRunner() = default;
  // The wait status of the shell, as waitpid gives it (-1 when it could not start).
  virtual int run(const std::string& command) = 0;
};

class PosixShell final : public ShellRunner {
 public:
  int run(const std::string& command) override;
};

// The command text quoted as one literal word for the POSIX shell.
std::string shell_quote(const std::string& text);

}  // namespace platform
