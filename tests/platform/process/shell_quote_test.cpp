#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/process/shell.hpp"

namespace {

// What a real shell makes of a quoted word: the arguments a program receives.
std::string argv_after_shell(const std::string& quoted) {
  char path[] = "/tmp/sivre-quote-XXXXXX";
  const int fd = mkstemp(path);
  close(fd);
  platform::PosixShell shell;
  shell.run("printf '%s\\0' " + quoted + " > " + path);
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  std::remove(path);
  return ss.str();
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

}  // namespace
