#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "platform/files/files.hpp"
#include "support/file_fixtures.hpp"
#include "support/temp_dir.hpp"

namespace {

using namespace testing_support;
namespace fs = platform::fs;

// A value from a damaged configuration can hold a zero byte; the system would see
// only "victim" and every operation would hit that other, existing file.
TEST(ZeroBytePaths, NameNoFileAndTouchNothing) {
  TempDir tmp;
  std::ofstream("victim") << "precious";
  std::ofstream("server") << "new bytes";
  const std::string nul_path = std::string("victim\0zzz", 10);

  EXPECT_FALSE(fs::exists(nul_path));
  EXPECT_FALSE(fs::remove(nul_path));
  EXPECT_EQ(fs::read_whole(nul_path), "");
  EXPECT_FALSE(fs::write_whole(nul_path, "x"));
  EXPECT_TRUE(fs::list(nul_path).empty());
  EXPECT_EQ(fs::copy("server", nul_path), 0);
  EXPECT_EQ(fs::copy(nul_path, "copy"), 0);
  EXPECT_FALSE(fs::rename("server", nul_path));
  EXPECT_FALSE(fs::rename(nul_path, "moved"));

  EXPECT_EQ(read_file("victim"), "precious");
  EXPECT_EQ(read_file("server"), "new bytes");
  EXPECT_FALSE(fs::exists("copy"));
  EXPECT_FALSE(fs::exists("moved"));
}

}  // namespace
