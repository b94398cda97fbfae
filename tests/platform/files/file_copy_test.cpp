#include <gtest/gtest.h>

#include <sys/resource.h>

#include <map>

#include "platform/files/files.hpp"
#include "support/file_fixtures.hpp"
#include "support/temp_dir.hpp"

namespace {

using namespace testing_support;
namespace fs = platform::fs;

constexpr std::time_t kWhen = 1709640425;

TEST(FileCopy, CopiesEveryByteWithTheSourcesTimeAndPermissions) {
  TempDir tmp;
  // Around the block size and around the size of one batch of blocks.
  for (std::size_t size : {1u, 511u, 512u, 513u, 131071u, 131072u, 131073u, 3u * 1024 * 1024 + 7}) {
    for (auto sync : {fs::Sync::no, fs::Sync::yes}) {
      SCOPED_TRACE(size);
      const std::string bytes = pattern(size);
      write_file("src", bytes, 0, 0755);
      const timespec t[2] = {{kWhen, 0}, {kWhen, 750000000}};  // a fraction a listing does not show
      ::utimensat(AT_FDCWD, "src", t, 0);
      EXPECT_EQ(fs::copy("src", "dst", sync), static_cast<std::int64_t>(size));
      EXPECT_EQ(read_file("dst"), bytes);
      EXPECT_EQ(mtime_of("dst"), kWhen);
      EXPECT_EQ(mode_of("dst"), 0755u);
      EXPECT_EQ(fs::list("dst").at(0).time, fs::list("src").at(0).time);
    }
  }
}

TEST(FileCopy, EmptiesAnExistingTargetAndDropsSetIdBits) {
  TempDir tmp;
  write_file("src", "new", kWhen, 04750);
  write_file("dst", std::string(5000, 'o'), 0, 0600);
  EXPECT_EQ(fs::copy("src", "dst"), 3);
  EXPECT_EQ(read_file("dst"), "new");
  EXPECT_EQ(mode_of("dst"), 0750u);
}

TEST(FileCopy, GivesZeroWhenTheSourceOrTheTargetCannotBeOpened) {
  TempDir tmp;
  EXPECT_EQ(fs::copy("missing", "dst"), 0);
  EXPECT_FALSE(present("dst"));
  write_file("src", "abc");
  EXPECT_EQ(fs::copy("src", "no_dir/dst"), 0);
  stdfs::create_directories("adir");
  EXPECT_EQ(fs::copy("adir", "dst"), 0);
  EXPECT_FALSE(present("dst"));
  write_file("empty", "");
  EXPECT_EQ(fs::copy("empty", "dst"), 0);  // nothing to write counts as nothing written
  EXPECT_TRUE(present("dst"));
}

// What stands in the directory, by name: "-> target" for a link, else the bytes.
std::map<std::string, std::string> entries(const std::string& dir = ".") {
  std::map<std::string, std::string> out;
  for (const auto& e : stdfs::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    out[name] = e.is_symlink() ? "-> " + stdfs::read_symlink(e.path()).string() : read_file(e.path().string());
  }
  return out;
}

// A link under the target's name is replaced by the copy, never written through: not
// when it dangles (the copy would make its target, out of the directory), not when it
// leads to a file (even the source itself).
TEST(FileCopy, ALinkUnderTheTargetsNameIsReplacedNotFollowed) {
  TempDir tmp;
  stdfs::create_directories("inst");
  stdfs::create_directories("outside");
  write_file("inst/src", "new bytes");
  write_file("outside/file", "keep me");
  ::symlink("../outside/made", "inst/dangling");
  ::symlink("../outside/file", "inst/to_a_file");
  ::symlink("src", "inst/to_the_source");
  for (const char* name : {"inst/dangling", "inst/to_a_file", "inst/to_the_source", "inst/src"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(fs::copy("inst/src", name, fs::Sync::yes), 9);
  }
  EXPECT_EQ(entries("inst"), (std::map<std::string, std::string>{
                                 {"src", "new bytes"}, {"dangling", "new bytes"}, {"to_a_file", "new bytes"},
                                 {"to_the_source", "new bytes"}}));
  EXPECT_EQ(entries("outside"), (std::map<std::string, std::string>{{"file", "keep me"}}));
}

// A target that can take only so many bytes: the copy stops at the first block
// written short and gives exactly what reached the disk, and the name keeps what it held.
TEST(FileCopy, AFullDiskStopsTheCopyAtTheShortBlock) {
  TempDir tmp;
  const std::size_t size = 300000;
  write_file("src", pattern(size));
  Faults faults;
  for (std::int64_t room : {0L, 100L, 512L, 1000L, 131072L, 131077L, 299999L, 300000L, 400000L}) {
    SCOPED_TRACE(room);
    write_file("dst", "the earlier one");
    faults.room["dst"] = room;
    const std::int64_t expected = std::min<std::int64_t>(room, size);
    EXPECT_EQ(fs::copy("src", "dst"), expected);
    EXPECT_EQ(entries(), (std::map<std::string, std::string>{
                             {"src", pattern(size)}, {"dst", expected == 300000 ? pattern(size) : "the earlier one"}}));
  }
}

// A flush or a close that fails (a network disk tells of a lost write late): no
// bytes counted, the name as it was, no temporary left.
TEST(FileCopy, AFailedFlushOrCloseCountsNothingAndChangesNothing) {
  TempDir tmp;
  write_file("src", pattern(600));
  for (const char* fault : {"fsync", "close"}) {
    SCOPED_TRACE(fault);
    for (const bool earlier : {false, true}) {
      stdfs::remove("dst");
      if (earlier) write_file("dst", "the earlier one");
      Faults faults;
      (std::string(fault) == "fsync" ? faults.unflushable : faults.unclosable).insert("dst");
      EXPECT_EQ(fs::copy("src", "dst", fs::Sync::yes), 0);
      std::map<std::string, std::string> want{{"src", pattern(600)}};
      if (earlier) want["dst"] = "the earlier one";
      EXPECT_EQ(entries(), want);
    }
  }
}

TEST(FileCopy, OnARealFullFileSystemTheCountIsWhatWasWritten) {
  TempDir tmp;
  testing_support::SmallDisk disk(tmp.path() + "/disk", "size=64k");
  if (!disk.mounted()) GTEST_SKIP() << "needs root to mount a tmpfs";
  write_file("src", pattern(200000));
  const std::int64_t n = fs::copy("src", "disk/dst");
  EXPECT_GT(n, 0);
  EXPECT_LT(n, 200000);
  EXPECT_TRUE(stdfs::is_empty("disk")) << "a partial copy or its temporary stayed";
  EXPECT_EQ(fs::copy("src", "disk/dst", fs::Sync::yes), n);  // the same room again: nothing stayed
}

// The process's file-size limit lowered for as long as the guard lives.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &old_);
    rlimit lower = old_;
    lower.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &lower);
  }
  ~FileSizeLimit() { ::setrlimit(RLIMIT_FSIZE, &old_); }

 private:
  rlimit old_{};
};

// Beyond the limit the system refuses the write (and by default ends the process):
// for the copy and the whole-file write it is a disk that is full.
TEST(FileSizeLimit, AWriteRefusedForTheLimitIsAShortWrite) {
  TempDir tmp;
  write_file("src", pattern(300000));
  // On a block's end the next block is refused outright; within one, cut short.
  for (rlim_t bytes : {102400u, 100000u}) {
    SCOPED_TRACE(bytes);
    {
      const FileSizeLimit limit(bytes);
      EXPECT_EQ(fs::copy("src", "dst"), static_cast<std::int64_t>(bytes));
      EXPECT_FALSE(fs::write_whole("whole", pattern(200000)));
    }
    EXPECT_EQ(entries(), (std::map<std::string, std::string>{{"src", pattern(300000)}})) << "a partial file stayed";
  }
}

}  // namespace
