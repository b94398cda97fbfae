#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>

#include "platform/files/files.hpp"
#include "support/file_fixtures.hpp"
#include "support/temp_dir.hpp"

namespace {

using namespace testing_support;
namespace fs = platform::fs;

std::vector<std::string> names(const std::string& mask) {
  std::vector<std::string> out;
  for (const auto& e : fs::list(mask)) out.push_back(e.name);
  std::sort(out.begin(), out.end());
  return out;
}

using Names = std::vector<std::string>;

TEST(DirectoryListing, MasksFollowTheShellRulesWithThePeriodRule) {
  TempDir tmp;
  lay_out_mask_tree();
  const struct {
    std::string mask;
    Names expected;
  } cases[] = {
      // A directory matching the mask is left out, a link to one too; a link to a file counts.
      {"bd_ve*.*", {"bd_ve1.zip", "bd_velink.l", "bd_vex.tar.gz"}},
      {"bd_ve*", {"bd_ve1.zip", "bd_ve2", "bd_velink.l", "bd_vex.tar.gz"}},
      {"atualiza.exe", {"atualiza.exe"}},
      {"ATUALIZA.EXE", {"ATUALIZA.EXE"}},
      {"ver*.svr", {"ver1.svr"}},
      {"?d_ve1.zip", {"bd_ve1.zip"}},
      {"[ab]d_ve[0-9].zip", {"bd_ve1.zip"}},
      // Names beginning with "." only for a pattern that begins with ".".
      {"?bd_ve.x", {}},
      {"[.]bd_ve.x", {}},
      {"*bd_ve.x", {}},
      {".*", {".bd_ve.x"}},
      {"bd_ve_dir.d/*.x", {"bd_ve9.x"}},
      {"a/b/bd_ve*.*", {"bd_ve1.zip"}},
      {"no_such_dir/*", {}},
      {"nothing*matches", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(names(c.mask), c.expected) << c.mask;

  // An empty pattern is "*"; "*" leaves out dot files and directories but keeps a dangling link.
  const Names all = {"ATUALIZA.EXE", "BD_VE3.ZIP", "atualiza.exe", "bd_ve1.zip", "bd_ve2", "bd_velink.l",
                     "bd_vex.tar.gz", "dangling.l", "keep.txt", "ver.svr.bak", "ver1.svr", "ver1.svr.old"};
  EXPECT_EQ(names("*"), all);
  EXPECT_EQ(names(tmp.path() + "/"), all);
  EXPECT_EQ(names(tmp.path() + "/bd_ve*.*"), (Names{"bd_ve1.zip", "bd_velink.l", "bd_vex.tar.gz"}));
}

TEST(DirectoryListing, ALinkGivesWhatItPointsTo) {
  TempDir tmp;
  write_file("real.exe", std::string(1234, 'r'), 1700000000);
  ::symlink("real.exe", "link.exe");
  const auto list = fs::list("link.exe");
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].name, "link.exe");
  EXPECT_EQ(list[0].size, 1234);
  EXPECT_EQ(list[0].date, platform::local_date(1700000000));
  EXPECT_EQ(list[0].time, platform::local_time_text(1700000000));
}

// Local time of day, whole seconds, 24-hour clock, in the process's time zone.
TEST(DirectoryListing, TimeOfDayIsLocalAndDropsTheFraction) {
  TempDir tmp;
  const char* old = std::getenv("TZ");
  const std::string saved = old ? old : "";
  ::setenv("TZ", "<-03>3", 1);  // three hours behind UTC, no daylight time
  ::tzset();
  // 2024-03-05 12:07:05 and 2024-03-06 00:07:05 UTC, with almost a second more.
  const std::time_t morning = 1709640425, evening = 1709683625;
  for (auto [when, date, text] : {std::tuple{morning, platform::Date{2024, 3, 5}, "09:07:05"},
                                  std::tuple{evening, platform::Date{2024, 3, 5}, "21:07:05"}}) {
    write_file("f", "x");
    const timespec t[2] = {{when, 999999999}, {when, 999999999}};
    ASSERT_EQ(::utimensat(AT_FDCWD, "f", t, 0), 0);
    const auto list = fs::list("f");
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].time, text);
    EXPECT_EQ(list[0].date, date);
  }
  if (old) ::setenv("TZ", saved.c_str(), 1);
  else ::unsetenv("TZ");
  ::tzset();
}

}  // namespace
