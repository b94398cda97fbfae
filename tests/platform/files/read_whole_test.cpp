#include <gtest/gtest.h>

#include <cstdio>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "platform/files/files.hpp"
#include "support/file_fixtures.hpp"
#include "support/temp_dir.hpp"

namespace {

using namespace testing_support;
namespace fs = platform::fs;

// Entries that the presence test finds but that cannot be read as a whole file
// read as an empty text, at once: none of them may hold the program.
TEST(ReadWhole, PresentButUnreadableEntriesReadEmptyWithoutWaiting) {
  TempDir tmp;
  ASSERT_EQ(::mkfifo("fifo", 0644), 0);
  const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(sock, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", "sock");
  ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ::alarm(5);  // a read that waits ends the test run instead of holding it
  for (const char* name : {"fifo", "sock"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(fs::exists(name));
    EXPECT_EQ(fs::read_whole(name), "");
  }
  ::alarm(0);
  ::close(sock);
}

TEST(ReadWhole, RegularFileComesBackWhole) {
  TempDir tmp;
  std::string bytes(20000, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
  bytes.back() = 26;
  write_file("f", bytes);
  EXPECT_EQ(fs::read_whole("f"), bytes);
}

}  // namespace
