#include <gtest/gtest.h>

#include <sys/resource.h>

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

TEST(FileCopy, NeverTruncatesItsOwnSource) {
  TempDir tmp;
  write_file("src", "keep me");
  ::symlink("src", "alias");
  EXPECT_EQ(fs::copy("src", "alias"), 0);
  EXPECT_EQ(read_file("src"), "keep me");
}

// A target that can take only so many bytes: the copy stops at the first block
// written short and gives exactly what reached the file.
TEST(FileCopy, AFullDiskStopsTheCopyAtTheShortBlock) {
  TempDir tmp;
  const std::size_t size = 300000;
  write_file("src", pattern(size));
  Faults faults;
  for (std::int64_t room : {0L, 100L, 512L, 1000L, 131072L, 131077L, 299999L, 300000L, 400000L}) {
    SCOPED_TRACE(room);
    faults.room["dst"] = room;
    const std::int64_t expected = std::min<std::int64_t>(room, size);
    EXPECT_EQ(fs::copy("src", "dst"), expected);
    EXPECT_EQ(read_file("dst"), pattern(size).substr(0, expected));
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
  EXPECT_EQ(static_cast<std::int64_t>(stdfs::file_size("disk/dst")), n);
  EXPECT_EQ(fs::copy("src", "disk/dst", fs::Sync::yes), n);  // same disk, same room once emptied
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
    EXPECT_EQ(read_file("dst"), pattern(300000).substr(0, bytes));
    EXPECT_FALSE(present("whole"));
    EXPECT_EQ(std::distance(stdfs::directory_iterator("."), stdfs::directory_iterator()), 2) << "a temporary file stayed";
  }
}

}  // namespace
