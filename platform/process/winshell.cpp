#include "platform/process/winshell.hpp"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <strings.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/process/shell.hpp"

namespace platform {

namespace {

// "/dev/null" opened for the standard streams; the descriptor of its own is closed
// with the guard, so the command inherits only the three streams.
class NullDevice {
 public:
  NullDevice() : fd_(open("/dev/null", O_RDWR)) {}
  ~NullDevice() {
    if (fd_ > 2) close(fd_);
  }
  NullDevice(const NullDevice&) = delete;
  NullDevice& operator=(const NullDevice&) = delete;
  void take_standard_streams() const {
    if (fd_ < 0) return;
    for (int stream : {0, 1, 2}) dup2(fd_, stream);
  }

 private:
  int fd_;
};

}  // namespace

int ScriptShell::RUN(const std::string& command, int window_style, bool wait) {
  // "%comspec% /c X": the interpreter is ours, so X goes to the POSIX shell.
  // The rest is passed on untouched: a '%' in a value must not be expanded here.
  const std::string& line = command;
  const auto first_blank = line.find(' ');
  std::string payload = line;
  if (first_blank != std::string::npos && strncasecmp(line.c_str() + first_blank, " /c ", 4) == 0)
    payload = line.substr(first_blank + 4);

  const pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    for (int sig : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGWINCH, SIGTSTP, SIGPIPE}) std::signal(sig, SIG_DFL);
    if (window_style == 0) {
      setsid();  // no controlling terminal: a hidden window
      const NullDevice null_device;
      null_device.take_standard_streams();
    }
    execl(kSystemShell, "sh", "-c", payload.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  if (!wait) return 0;
  int status = 0;
  while (waitpid(pid, &status, 0) == -1)
    if (errno != EINTR) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::unique_ptr<ScriptShell> create_object(const std::string& prog_id) {
  if (strcasecmp(prog_id.c_str(), "WScript.Shell") != 0) return nullptr;
  return std::make_unique<ScriptShell>();
}

}  // namespace platform
