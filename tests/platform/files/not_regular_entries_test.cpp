// Entries of a damaged installation that the presence test finds but that are no
// regular file: none may hold the program, fill the disk or take its memory.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "platform/files/files.hpp"
#include "support/temp_dir.hpp"

namespace {

namespace fs = platform::fs;
namespace stdfs = std::filesystem;

// Each kind of entry, made under the name "entry" in the current directory. The
// test keeps what holds it open (a writer, a bound socket) until it ends.
class OddEntries : public ::testing::Test {
 protected:
  struct Kind {
    const char* what;
    std::function<void(OddEntries&)> make;
    bool holds_bytes = false;  // a writer left bytes that no read may take
  };

  static void fifo(OddEntries&) { ASSERT_EQ(::mkfifo("entry", 0644), 0); }
  // A writer that has put bytes in and stays: a read would get them and then wait.
  static void fifo_with_writer(OddEntries& t) {
    ASSERT_EQ(::mkfifo("entry", 0644), 0);
    t.held = ::open("entry", O_RDWR | O_NONBLOCK);
    ASSERT_GE(t.held, 0);
    ASSERT_EQ(::write(t.held, "abc", 3), 3);
  }
  static void endless(const char* device) { ASSERT_EQ(::symlink(device, "entry"), 0); }
  static void unix_socket(OddEntries& t) {
    t.held = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(t.held, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", "entry");
    ASSERT_EQ(::bind(t.held, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  }

  const std::vector<Kind> kinds = {
      {"fifo without a writer", fifo},
      {"fifo with a writer", fifo_with_writer, true},
      {"link to /dev/zero", [](OddEntries&) { endless("/dev/zero"); }},
      {"link to /dev/urandom", [](OddEntries&) { endless("/dev/urandom"); }},
      {"socket", unix_socket},
  };

  // Runs the check on each kind in a fresh directory; a check that waits or reads
  // without end is cut off by the alarm, which ends the test run.
  void each(const std::function<void(const Kind&)>& check) {
    for (const auto& kind : kinds) {
      SCOPED_TRACE(kind.what);
      testing_support::TempDir dir;
      kind.make(*this);
      ::alarm(5);
      check(kind);
      ::alarm(0);
      if (held >= 0) ::close(held);
      held = -1;
    }
  }

  // What the writer left in the FIFO.
  std::string left_in_fifo() {
    char buf[8];
    const ssize_t n = ::read(held, buf, sizeof buf);
    return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string();
  }

  int held = -1;
};

TEST_F(OddEntries, ArePresentButReadAsEmptyAtOnce) {
  each([&](const Kind& kind) {
    EXPECT_TRUE(fs::exists("entry"));
    EXPECT_EQ(fs::read_whole("entry"), "");
    if (kind.holds_bytes) {
      EXPECT_EQ(left_in_fifo(), "abc");
    }
  });
}

TEST_F(OddEntries, CopyNothingAndMakeNoTarget) {
  each([&](const Kind& kind) {
    EXPECT_EQ(fs::copy("entry", "copy"), 0);
    EXPECT_FALSE(stdfs::exists(stdfs::symlink_status("copy")));
    // The update gives its target a staging name beside an executable that stays.
    std::ofstream("staged") << "kept";
    EXPECT_EQ(fs::copy("entry", "staged", fs::Sync::yes), 0);
    EXPECT_EQ(stdfs::file_size("staged"), 4u);
    if (kind.holds_bytes) {
      EXPECT_EQ(left_in_fifo(), "abc");
    }
  });
}

// The memory a read takes has a bound, far above any file the program reads; a
// regular file beyond it reads as empty, as an unreadable one does.
TEST(ReadWholeBound, AFileUpToTheBoundComesBackWholeOneByteMoreReadsEmpty) {
  testing_support::TempDir dir;
  const auto sparse = [](const char* name, std::int64_t size) {
    std::ofstream(name) << "head";
    stdfs::resize_file(name, static_cast<std::uintmax_t>(size));
  };
  sparse("at_bound", fs::kMaxWholeFile);
  sparse("past_bound", fs::kMaxWholeFile + 1);
  ASSERT_EQ(::symlink("at_bound", "link"), 0);  // a link to a regular file is read as the file
  for (const char* name : {"at_bound", "link"}) {
    SCOPED_TRACE(name);
    const std::string bytes = fs::read_whole(name);
    ASSERT_EQ(static_cast<std::int64_t>(bytes.size()), fs::kMaxWholeFile);
    EXPECT_EQ(bytes.substr(0, 5), std::string("head\0", 5));
  }
  EXPECT_TRUE(fs::exists("past_bound"));
  EXPECT_EQ(fs::read_whole("past_bound"), "");
  // The copy has no such bound: executables can be large.
  EXPECT_EQ(fs::copy("past_bound", "copy"), fs::kMaxWholeFile + 1);
}

}  // namespace
