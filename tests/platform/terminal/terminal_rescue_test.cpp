// The terminal given back when the program dies of a signal or ends: the
// terminal it writes to (standard input may be no terminal at all) gets its
// settings back, and everything switched on is switched off.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/base/clock.hpp"
#include "platform/process/shell.hpp"
#include "platform/terminal/console.hpp"
#include "platform/terminal/curses_backend.hpp"
#include "platform/terminal/message_box.hpp"
#include "platform/terminal/terminal_rescue.hpp"

namespace {

struct ChildRun {
  std::string output;  // everything the program wrote to the terminal
  int status = 0;
  termios before{}, after{};
};

// Signal: the child switches the mouse on itself and dies; InMessageBox: it waits
// in a message box (which switches the mouse on) and the parent sends the signal.
enum class End { Signal, ShutdownTwice, InMessageBox };

// Runs a backend in a child process on a fresh pseudo-terminal, with a pipe for
// its keyboard; it switches the mouse on (and on the Linux console sounds a tone),
// then dies of `sig` or shuts down.
ChildRun run_child(const char* term, End end, int sig = 0) {
  ChildRun r;
  int master = -1, slave = -1;
  winsize ws{};
  ws.ws_row = 25;
  ws.ws_col = 80;
  if (::openpty(&master, &slave, nullptr, nullptr, &ws) != 0) return r;
  ::tcgetattr(slave, &r.before);
  int keys[2];
  if (::pipe(keys) != 0) return r;
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(master);
    const rlimit no_core{0, 0};  // the signals that dump a core leave none
    ::setrlimit(RLIMIT_CORE, &no_core);
    ::setenv("TERM", term, 1);
    platform::SystemClock clock;
    platform::CursesBackend b(clock, keys[0], slave);
    if (!b.start()) ::_exit(90);
    platform::ScreenModel model(25, 80);
    model.set_cursor_visible(false);
    if (end == End::InMessageBox) {
      platform::PosixShell shell;
      platform::Console console(b, b, clock, shell);
      platform::install_console(&console);
      platform::message_box("Aguarde");
      ::_exit(91);  // the keyboard is a pipe nobody writes to: only the signal ends the wait
    }
    b.present(model);
    b.enable_mouse(true);
    if (std::strcmp(term, "linux") == 0) b.tone(900, 54);
    if (end == End::Signal) ::kill(::getpid(), sig);
    b.shutdown();
    b.shutdown();
    ::_exit(0);
  }
  ::close(keys[0]);
  // Read until the child is gone and the terminal has nothing more; a child that
  // hangs is given up on after a time that a loaded machine stays well within.
  bool gone = false, sent = end != End::InMessageBox;
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < give_up) {
    pollfd p{master, POLLIN, 0};
    if (::poll(&p, 1, 20) > 0 && (p.revents & POLLIN)) {
      char buf[4096];
      const ssize_t n = ::read(master, buf, sizeof buf);
      if (n > 0) {
        r.output.append(buf, static_cast<std::size_t>(n));
        continue;
      }
    }
    // The box is waiting once the mouse has been switched on for it.
    if (!sent && r.output.find("\033[?1006;1000h") != std::string::npos) {
      ::kill(pid, sig);
      sent = true;
    }
    if (gone) break;
    if (::waitpid(pid, &r.status, WNOHANG) == pid) gone = true;
  }
  if (!gone) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &r.status, 0);
  }
  ::tcgetattr(slave, &r.after);
  ::close(keys[1]);
  ::close(slave);
  ::close(master);
  return r;
}

bool same_modes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
         std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

// `off` comes after the last `on`.
bool switched_off(const std::string& out, const std::string& on, const std::string& off) {
  const auto last_on = out.rfind(on);
  if (last_on == std::string::npos) return false;
  return out.find(off, last_on + on.size()) != std::string::npos;
}

// xterm's sequences, as its description gives them.
const std::string kMouseOn = "\033[?1006;1000h", kMouseOff = "\033[?1006;1000l";
const std::string kKeypadOn = "\033[?1h\033=", kKeypadOff = "\033[?1l\033>";
const std::string kCursorHidden = "\033[?25l", kCursorNormal = "\033[?25h";

// Every signal whose default action ends a process.
std::vector<int> fatal_signals() {
  std::vector<int> sigs = {SIGTERM, SIGHUP,  SIGINT,    SIGQUIT, SIGPIPE, SIGALRM, SIGUSR1, SIGUSR2, SIGXCPU,
                           SIGXFSZ, SIGVTALRM, SIGPROF, SIGSYS,  SIGTRAP, SIGIO,   SIGPWR,  SIGSTKFLT, SIGABRT};
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) sigs.push_back(sig);
  return sigs;
}

TEST(TerminalRescue, AFatalSignalGivesTheTerminalBackWithEverythingSwitchedOff) {
  for (int sig : fatal_signals()) {
    const ChildRun r = run_child("xterm-256color", End::Signal, sig);
    ASSERT_TRUE(WIFSIGNALED(r.status)) << sig << " status " << r.status;
    EXPECT_EQ(WTERMSIG(r.status), sig);
    ASSERT_FALSE(same_modes(r.before, termios{})) << "no terminal";
    EXPECT_TRUE(same_modes(r.before, r.after)) << "signal " << sig << ": the terminal stays raw";
    EXPECT_TRUE(switched_off(r.output, kMouseOn, kMouseOff)) << "signal " << sig << ": mouse reports stay on";
    EXPECT_TRUE(switched_off(r.output, kKeypadOn, kKeypadOff)) << "signal " << sig;
    EXPECT_TRUE(switched_off(r.output, kCursorHidden, kCursorNormal)) << "signal " << sig;
    EXPECT_NE(r.output.find("\033[m", r.output.rfind(kMouseOn)), std::string::npos) << "attributes stay set";
  }
}

TEST(TerminalRescue, ASignalWhileAMessageBoxWaitsSwitchesItsMouseReportsOff) {
  for (int sig : {SIGTERM, SIGHUP}) {
    const ChildRun r = run_child("xterm-256color", End::InMessageBox, sig);
    ASSERT_TRUE(WIFSIGNALED(r.status)) << sig << " status " << r.status;
    EXPECT_EQ(WTERMSIG(r.status), sig);
    EXPECT_TRUE(same_modes(r.before, r.after)) << "signal " << sig << ": the terminal stays raw";
    EXPECT_TRUE(switched_off(r.output, kMouseOn, kMouseOff)) << "signal " << sig << ": mouse reports stay on";
    EXPECT_TRUE(switched_off(r.output, kCursorHidden, kCursorNormal)) << "signal " << sig;
  }
}

TEST(TerminalRescue, TheConsoleBellGetsBackItsOwnToneAfterASignal) {
  const ChildRun r = run_child("linux", End::Signal, SIGTERM);
  ASSERT_TRUE(WIFSIGNALED(r.status));
  EXPECT_TRUE(same_modes(r.before, r.after));
  EXPECT_TRUE(switched_off(r.output, "\033[10;900]\033[11;54]", "\033[10]\033[11]"));
}

TEST(TerminalRescue, AShutdownThatRunsTwiceGivesTheTerminalBackOnce) {
  const ChildRun r = run_child("xterm-256color", End::ShutdownTwice);
  ASSERT_TRUE(WIFEXITED(r.status));
  EXPECT_EQ(WEXITSTATUS(r.status), 0);
  EXPECT_TRUE(same_modes(r.before, r.after));
  EXPECT_TRUE(switched_off(r.output, kMouseOn, kMouseOff));
  EXPECT_TRUE(switched_off(r.output, kCursorHidden, kCursorNormal));
}

}  // namespace

// Started under nohup: HUP stays ignored while the program owns the terminal.
TEST(TerminalRescue, ASignalIgnoredAtTheStartStaysIgnored) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::signal(SIGHUP, SIG_IGN);
    int master = -1, slave = -1;
    if (::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) ::_exit(90);
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    ::setenv("TERM", "xterm-256color", 1);
    platform::SystemClock clock;
    platform::CursesBackend b(clock, slave, slave);
    if (!b.start()) ::_exit(91);
    struct sigaction now {};
    ::sigaction(SIGHUP, nullptr, &now);
    ::kill(::getpid(), SIGHUP);
    b.shutdown();
    ::_exit(now.sa_handler == SIG_IGN ? 0 : 92);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

namespace {
volatile sig_atomic_t g_interrupted = 0;
void note_interrupt(int) { g_interrupted = 1; }
}  // namespace

// While a command runs: what would end the program waits and then ends it as that
// signal; the keyboard's INT still comes at once (the shell run ignores it), and a
// signal ignored at the start (HUP under nohup) stays ignored instead of waiting.
TEST(TerminalRescue, HeldSignalsWaitAndThenEndTheProgramAsTheirOwn) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::signal(SIGHUP, SIG_IGN);
    ::signal(SIGINT, note_interrupt);
    platform::rescue::HeldSignals held;
    ::kill(::getpid(), SIGHUP);
    ::kill(::getpid(), SIGINT);
    if (!g_interrupted) ::_exit(91);
    if (held.waiting() != 0) ::_exit(92);
    ::kill(::getpid(), SIGTERM);
    ::kill(::getpid(), SIGUSR1);
    const int sig = held.waiting();
    if (sig != SIGTERM) ::_exit(93);
    platform::rescue::die_of(sig);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
  EXPECT_EQ(WTERMSIG(status), SIGTERM);
}
