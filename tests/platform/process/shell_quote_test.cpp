#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/process/shell.hpp"
#include "support/file_fixtures.hpp"
#include "support/temp_dir.hpp"

namespace {

// What a real shell makes of a quoted word: the arguments a program receives.
std::string argv_after_shell(const std::string& quoted) {
  char path[] = "/tmp/sivre-quote-XXXXXX";
  const int fd = mkstemp(path);
  close(fd);
  platform::PosixShell shell;
  shell.run("printf '%s\\0' " + quoted + " > " + path);
  const std::string args = testing_support::read_file(path);
  std::remove(path);
  return args;
}

TEST(ShellQuote, AnyTextReachesTheProgramAsOneLiteralWord) {
  const std::string texts[] = {
      "",
      "plain",
      "two words",
      "it's",
      "\"double\"",
      "$(touch X) `touch Y` $HOME ${PATH}",
      "semi;colon|pipe&amp>out<in",
      "line\nbreak\ttab",
      "back\\slash '' \\'",
      "-=/-=/-=/",
      "*?[a]~",
  };
  for (const auto& t : texts) {
    EXPECT_EQ(argv_after_shell(platform::shell_quote(t)), t + std::string(1, '\0')) << t;
  }
  EXPECT_FALSE(std::filesystem::exists("X"));
}

TEST(ShellRun, WaitsAndGivesTheStatus) {
  platform::PosixShell shell;
  const int status = shell.run("exit 3");
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 3);
}

// A shell that cannot start tells why; a started one that fails is a status.
TEST(ShellRun, AShellThatCannotStartGivesTheSystemsReason) {
  platform::PosixShell shell;
  EXPECT_EQ(shell.run("true " + std::string(140'000, 'x')), -E2BIG);  // one word past what exec takes
  EXPECT_GE(shell.run("./no-such-program-here 2>/dev/null"), 0);
}

void note_signal(int) {}

// The keyboard's signals and the mask are the program's again after a run, the
// runs that never started included.
TEST(ShellRun, SignalSettingsAndMaskComeBackOnEveryRoad) {
  struct sigaction mine {};
  mine.sa_handler = note_signal;
  sigemptyset(&mine.sa_mask);
  struct sigaction old_int {}, old_quit {};
  sigaction(SIGINT, &mine, &old_int);
  sigaction(SIGQUIT, &mine, &old_quit);
  sigset_t usr1, mask_before;
  sigemptyset(&usr1);
  sigaddset(&usr1, SIGUSR1);
  sigprocmask(SIG_BLOCK, &usr1, &mask_before);

  platform::PosixShell shell;
  for (const std::string& command : {std::string("exit 0"), "true " + std::string(140'000, 'x')}) {
    shell.run(command);
    struct sigaction now {};
    sigaction(SIGINT, nullptr, &now);
    EXPECT_EQ(now.sa_handler, note_signal);
    sigaction(SIGQUIT, nullptr, &now);
    EXPECT_EQ(now.sa_handler, note_signal);
    sigset_t mask;
    sigprocmask(SIG_BLOCK, nullptr, &mask);
    EXPECT_TRUE(sigismember(&mask, SIGUSR1));
    EXPECT_FALSE(sigismember(&mask, SIGCHLD));
  }

  sigprocmask(SIG_SETMASK, &mask_before, nullptr);
  sigaction(SIGINT, &old_int, nullptr);
  sigaction(SIGQUIT, &old_quit, nullptr);
}

// While a command runs the program holds back the signals that would end it (and
// SIGCHLD for the wait); the command and all it starts get none of them blocked, also
// through a shell that keeps the mask it is started with.
TEST(ShellRun, TheCommandStartsWithNoSignalBlocked) {
  sigset_t held, before;
  sigemptyset(&held);
  for (int sig : {SIGTERM, SIGHUP, SIGCHLD, SIGUSR1, SIGALRM}) sigaddset(&held, sig);
  sigprocmask(SIG_BLOCK, &held, &before);
  for (const char* sh : {"/bin/sh", "/bin/bash"}) {
    testing_support::TempDir dir;
    const std::string out = dir.path() + "/masks";
    platform::PosixShell shell(sh);
    shell.run("grep SigBlk /proc/self/status > " + out);
    EXPECT_EQ(testing_support::read_file(out), "SigBlk:\t0000000000000000\n") << sh;
  }
  sigprocmask(SIG_SETMASK, &before, nullptr);
}

// Started with HUP ignored (nohup) and PIPE ignored, the command runs with them
// ignored too; what the program catches reaches it as the default.
TEST(ShellRun, SignalsIgnoredAtTheStartStayIgnoredForTheCommand) {
  struct sigaction ignore {}, caught {}, old_hup {}, old_pipe {}, old_term {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  caught.sa_handler = note_signal;
  sigemptyset(&caught.sa_mask);
  sigaction(SIGHUP, &ignore, &old_hup);
  sigaction(SIGPIPE, &ignore, &old_pipe);
  sigaction(SIGTERM, &caught, &old_term);

  platform::PosixShell shell;
  const int survived = shell.run("kill -HUP $$; kill -PIPE $$; exit 7");
  const int termed = shell.run("kill -TERM $$; exit 7");

  sigaction(SIGHUP, &old_hup, nullptr);
  sigaction(SIGPIPE, &old_pipe, nullptr);
  sigaction(SIGTERM, &old_term, nullptr);
  ASSERT_TRUE(WIFEXITED(survived));
  EXPECT_EQ(WEXITSTATUS(survived), 7);
  ASSERT_TRUE(WIFSIGNALED(termed));
  EXPECT_EQ(WTERMSIG(termed), SIGTERM);
}

}  // namespace
