// The temporary file that a copy or a whole-file write fills before it takes its
// name: nothing of it stays behind on any road, a signal's included, and what an
// earlier process killed outright left is cleared by the next copy.
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <functional>
#include <map>

#include "platform/files/files.hpp"
#include "platform/files/temporary.hpp"
#include "support/file_fixtures.hpp"
#include "support/temp_dir.hpp"

namespace {

using namespace testing_support;
namespace fs = platform::fs;
using Entries = std::map<std::string, std::string>;

// The directory's entries: "<dir>", "-> target" for a link, else the bytes.
Entries entries(const std::string& dir = ".") {
  Entries out;
  for (const auto& e : stdfs::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    out[name] = e.is_symlink() ? "-> " + stdfs::read_symlink(e.path()).string()
              : e.is_directory() ? "<dir>"
                                 : read_file(e.path().string());
  }
  return out;
}

// A failed flush or close of "sivre.ini" (a network disk that reports the lost write
// late): false, and the file as it was, or still missing.
TEST(WriteWhole, AFailedFlushOrCloseLeavesTheFileAsItWas) {
  TempDir tmp;
  for (const char* fault : {"fsync", "close"}) {
    for (const bool earlier : {false, true}) {
      SCOPED_TRACE(std::string(fault) + (earlier ? ", over a file" : ", no file"));
      stdfs::remove("sivre.ini");
      if (earlier) write_file("sivre.ini", "the earlier one", 0, 0640);
      Faults faults;
      (std::string(fault) == "fsync" ? faults.unflushable : faults.unclosable).insert("sivre.ini");
      EXPECT_FALSE(fs::write_whole("sivre.ini", "new"));
      EXPECT_EQ(entries(), (earlier ? Entries{{"sivre.ini", "the earlier one"}} : Entries{}));
    }
  }
  EXPECT_TRUE(fs::write_whole("sivre.ini", "new"));
  EXPECT_EQ(entries(), (Entries{{"sivre.ini", "new"}}));
  EXPECT_EQ(mode_of("sivre.ini"), 0640u);
}

std::string leftover(pid_t pid, const char* suffix = "AbC123") {
  return fs::kTemporaryPrefix + std::to_string(pid) + "." + suffix;
}

// A pid that no process has: a child's, once it has ended.
pid_t dead_pid() {
  const pid_t pid = ::fork();
  if (pid == 0) ::_exit(0);
  ::waitpid(pid, nullptr, 0);
  return pid;
}

TEST(Temporaries, ACopyClearsWhatDeadMakersLeftInItsDirectoryAndNothingElse) {
  TempDir tmp;
  const pid_t dead = dead_pid();
  write_file("src", "bytes");
  write_file("inst/" + leftover(dead), "partial");
  write_file("inst/" + leftover(::getpid(), "ownOld"), "an earlier process under this pid");
  write_file("inst/" + leftover(::getppid()), "a living maker's");
  write_file("inst/" + leftover(dead, "locked"), "a maker whose pid means nothing here");
  write_file("inst/.sivre-tmp.x.AbC123", "not of the pattern");
  write_file("inst/" + leftover(dead, "short"), "not of the pattern");
  write_file("inst/" + leftover(dead, "dirxyz") + "/inside", "a directory of the pattern");
  write_file("outside/file", "not ours");
  ::symlink("../outside/file", ("inst/" + leftover(dead, "link12")).c_str());
  write_file("other/" + leftover(dead), "another directory's");
  const int lock = ::open(("inst/" + leftover(dead, "locked")).c_str(), O_RDONLY);
  ASSERT_EQ(::flock(lock, LOCK_EX), 0);

  EXPECT_EQ(fs::copy("src", "inst/dst"), 5);
  ::close(lock);
  EXPECT_EQ(entries("inst"), (Entries{{"dst", "bytes"},
                                      {leftover(::getppid()), "a living maker's"},
                                      {leftover(dead, "locked"), "a maker whose pid means nothing here"},
                                      {".sivre-tmp.x.AbC123", "not of the pattern"},
                                      {leftover(dead, "short"), "not of the pattern"},
                                      {leftover(dead, "dirxyz"), "<dir>"},
                                      {leftover(dead, "link12"), "-> ../outside/file"}}));
  EXPECT_EQ(read_file("outside/file"), "not ours");
  EXPECT_EQ(entries("other"), (Entries{{leftover(dead), "another directory's"}}));
}

// A temporary still being filled is kept by its maker's lock wherever its pid tells
// nothing: here it bears this process's own, as one made in another pid namespace or
// on another machine sharing the disk may bear any.
TEST(Temporaries, ATemporaryBeingFilledIsNeverCleared) {
  TempDir tmp;
  write_file("src", "bytes");
  stdfs::create_directories("inst");
  fs::Temporary filling("inst/other");
  ASSERT_TRUE(filling.ok());
  EXPECT_EQ(fs::copy("src", "inst/dst"), 5);
  EXPECT_TRUE(present(filling.path()));
}

// The program's fatal-signal handler, as far as the files are concerned.
extern "C" void remove_then_die(int sig) {
  fs::remove_copy_in_progress();
  ::signal(sig, SIG_DFL);
  ::raise(sig);
}

// Runs the step in a child whose fault seam raises the signal while the bytes for
// "dst" wait to be flushed; gives how the child ended.
int killed_while_flushing(const std::function<void()>& step) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::signal(SIGTERM, remove_then_die);
    Faults faults;
    faults.on_fsync = [](const std::string& target) {
      if (target == "dst") ::raise(SIGTERM);
    };
    step();
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return status;
}

TEST(Temporaries, ASignalDuringACopyOrAWriteRemovesItsTemporary) {
  TempDir tmp;
  write_file("src", pattern(100000));
  const std::function<void()> steps[] = {[] { fs::copy("src", "dst", fs::Sync::yes); },
                                         [] { fs::write_whole("dst", "new"); }};
  for (const auto& step : steps) {
    write_file("dst", "the earlier one");
    const int status = killed_while_flushing(step);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGTERM);
    EXPECT_EQ(entries(), (Entries{{"src", pattern(100000)}, {"dst", "the earlier one"}}));
  }
  // With nothing under way, there is nothing to remove.
  fs::remove_copy_in_progress();
  EXPECT_EQ(entries().size(), 2u);
}

}  // namespace
