#pragma once
#include <memory>
#include <string>

namespace platform {

// Stand-in for the Windows Script Host shell object, so the Windows variant's
// branch builds and runs here. RUN() takes "%comspec% /c COMMAND": the
// interpreter named in COMSPEC (here the POSIX shell) runs COMMAND and ends.
class ScriptShell {
 public:
  // Window style 0 hides the command: no terminal, standard streams on /dev/null.
  // With wait true the result is the command's exit code; without, 0 once it started.
  int RUN(const std::string& command, int window_style, bool wait);
};

// The object for a program identifier; null for any other than "WScript.Shell".
std::unique_ptr<ScriptShell> create_object(const std::string& prog_id);

}  // namespace platform
