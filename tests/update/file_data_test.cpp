/*
 * Checks three update helpers against real files in a temporary directory. DADOS_DO_ARQUIVO fills
 * a FileRecord with the size, local date and time text of what a path or mask lists. files_differ
 * compares two records field by field. G_APAGAR lists a mask and deletes each match that still
 * exists. The Delete fixture resets the program-wide variables to Linux mode before each test, and
 * a Faults object, while it lives, makes chosen deletions fail or runs a hook at each presence
 * test.
 */
#include <gtest/gtest.h>

#include "update/file_data.hpp"
#include "update/update_fixture.hpp"

namespace {

using namespace update_testing;
using testing_support::TempDir;
using sivre::DADOS_DO_ARQUIVO;
using sivre::FileRecord;
using sivre::G_APAGAR;

TEST(FileData, FillsTheRecordFromTheFile) {
  TempDir tmp;
  // The expected date and time come from the same local conversion of the modification time, so
  // the test holds in any time zone.
  write_file("sub/prog", std::string(777, 'p'), 1700000000);
  FileRecord r;
  DADOS_DO_ARQUIVO("sub/prog", r);
  EXPECT_EQ(r.W_TAM, 777);
  EXPECT_EQ(r.WDATA, platform::local_date(1700000000));
  EXPECT_EQ(r.WHORA, platform::local_time_text(1700000000));

  // A link to a file gives the file's values.
  ::symlink("sub/prog", "link");
  FileRecord l;
  DADOS_DO_ARQUIVO("link", l);
  EXPECT_EQ(l.W_TAM, 777);
  EXPECT_EQ(l.WHORA, r.WHORA);
}

TEST(FileData, NothingListedLeavesTheRecordAsItWas) {
  TempDir tmp;
  stdfs::create_directories("adir");
  // A directory, a missing name, a name under a missing directory and a trailing slash each list
  // no file.
  for (const char* path : {"adir", "missing", "no_dir/file", "adir/"}) {
    SCOPED_TRACE(path);
    FileRecord empty;
    DADOS_DO_ARQUIVO(path, empty);
    EXPECT_FALSE(empty.W_TAM || empty.WDATA || empty.WHORA);
    // A record that is already filled must come back unchanged, because the routine writes only
    // when something was listed.
    FileRecord kept{5, platform::Date{2001, 2, 3}, "04:05:06"};
    DADOS_DO_ARQUIVO(path, kept);
    EXPECT_EQ(kept.W_TAM, 5);
    EXPECT_EQ(kept.WDATA, (platform::Date{2001, 2, 3}));
    EXPECT_EQ(kept.WHORA, "04:05:06");
  }
}

TEST(FileData, AMaskGivesTheLastEntryInListOrder) {
  TempDir tmp;
  write_file("a.x", "1", 1600000000);
  write_file("b.x", "22", 1600000100);
  write_file("c.x", "333", 1600000200);
  // The expectation uses the platform's own listing order instead of assuming it is alphabetical.
  const auto listed = platform::fs::list("*.x");
  ASSERT_EQ(listed.size(), 3u);
  FileRecord r;
  DADOS_DO_ARQUIVO("*.x", r);
  EXPECT_EQ(r.W_TAM, listed.back().size);
  EXPECT_EQ(r.WHORA, listed.back().time);
}

TEST(FileData, DifferenceTestLooksAtDateTimeAndSize) {
  const platform::Date d{2024, 3, 5};
  const FileRecord r{10, d, "09:07:05"};
  // Each of the three fields alone, one unit apart, is enough to make the records differ.
  EXPECT_FALSE(sivre::files_differ(r, FileRecord{10, d, "09:07:05"}));
  EXPECT_TRUE(sivre::files_differ(r, FileRecord{10, platform::Date{2024, 3, 6}, "09:07:05"}));
  EXPECT_TRUE(sivre::files_differ(r, FileRecord{10, d, "09:07:06"}));
  EXPECT_TRUE(sivre::files_differ(r, FileRecord{11, d, "09:07:05"}));
  // A record that nothing filled differs from one that was filled.
  EXPECT_TRUE(sivre::files_differ(FileRecord{}, r));
}

// Deletion tests on the tree of files the fixture lays out, with the globals set to Linux and a
// forward slash as the separator.
class Delete : public ::testing::Test {
 protected:
  void SetUp() override {
    auto& g = sivre::G();
    sivre::reset_globals();
    g.VLINUX = true;
    g.W_BARRA_LINUX_WIN = "/";
    lay_out_mask_tree();
  }
  // Every entry under the current directory that is not a directory, links included, as relative
  // paths sorted so that whole lists compare in order.
  std::vector<std::string> left() {
    std::vector<std::string> out;
    for (const auto& e : stdfs::recursive_directory_iterator("."))
      if (!e.is_directory()) out.push_back(e.path().lexically_relative(".").string());
    std::sort(out.begin(), out.end());
    return out;
  }
  TempDir tmp;
};

TEST_F(Delete, TheUpdatersMasksDeleteOnlyWhatTheyMatchHere) {
  G_APAGAR("atualiza.exe");
  G_APAGAR("bd_ve*.*");
  G_APAGAR("ver*.svr");
  // The survivors show the matching rules: upper-case names, dot files, names with no dot under a
  // mask that has one, and anything in a subdirectory are not matched.
  EXPECT_EQ(left(), (std::vector<std::string>{".bd_ve.x", "ATUALIZA.EXE", "BD_VE3.ZIP", "a/b/bd_ve1.zip",
                                              "a/bd_ve1.zip", "bd_ve2", "bd_ve_dir.d/bd_ve9.x", "dangling.l",
                                              "keep.txt", "ver.svr.bak", "ver1.svr.old"}));
}

TEST_F(Delete, EmptyOrBlankMasksDeleteNothing) {
  const auto before = left();
  G_APAGAR();
  G_APAGAR("");
  G_APAGAR("   ");
  G_APAGAR(" \t\r\n ");
  // An absent mask with a prefix deletes nothing, the same as no mask at all.
  G_APAGAR(std::nullopt, std::string("a/"));
  EXPECT_EQ(left(), before);
}

TEST_F(Delete, StarMasksSpareDotFilesAndDirectories) {
  // A leading dot is matched by neither * nor ?, so .bd_ve.x stays; directories and everything
  // under them stay too.
  G_APAGAR("*");
  G_APAGAR("?bd_ve.x");
  // A dangling link is listed but fails the presence test.
  EXPECT_EQ(left(), (std::vector<std::string>{".bd_ve.x", "a/b/bd_ve1.zip", "a/bd_ve1.zip", "bd_ve_dir.d/bd_ve9.x",
                                              "dangling.l"}));
}

TEST_F(Delete, ADirectoryInFrontIsThePrefix) {
  G_APAGAR("a/b/bd_ve*.*");
  EXPECT_TRUE(present("a/bd_ve1.zip"));
  EXPECT_FALSE(present("a/b/bd_ve1.zip"));
  EXPECT_TRUE(present("bd_ve1.zip"));
  // An absolute path names the file directly, so it is deleted whatever the current directory.
  G_APAGAR(tmp.path() + "/bd_ve1.zip");
  EXPECT_FALSE(present("bd_ve1.zip"));
}

TEST_F(Delete, ACallersPrefixIsUsedAsGiven) {
  // Listed in a/, deleted under the caller's prefix: the current directory's file goes.
  G_APAGAR("a/bd_ve1.zip", std::string(""));
  EXPECT_TRUE(present("a/bd_ve1.zip"));
  EXPECT_FALSE(present("bd_ve1.zip"));
  G_APAGAR("a/b/bd_ve1.zip", std::string("a/b/"));
  EXPECT_FALSE(present("a/b/bd_ve1.zip"));
}

TEST_F(Delete, AFileThatCannotBeDeletedStaysAndTheRestGo) {
  Faults faults;
  faults.undeletable.insert("bd_ve1.zip");
  // One failed deletion stops nothing: the later matches still go.
  G_APAGAR("bd_ve*.*");
  EXPECT_TRUE(present("bd_ve1.zip"));
  EXPECT_FALSE(present("bd_vex.tar.gz"));
}

TEST_F(Delete, AFileThatVanishesBeforeItsTurnIsPassedOver) {
  Faults faults;
  const auto listed = platform::fs::list("bd_ve*.*");
  ASSERT_EQ(listed.size(), 3u);
  std::vector<std::string> tested;
  // The hook sees each presence test with its result. Testing the first listed name removes the
  // second, so the test of the second later finds nothing.
  faults.on_exists = [&](const std::string& path, bool found) {
    tested.push_back(path + (found ? "+" : "-"));
    if (path == listed[0].name) stdfs::remove(listed[1].name);  // taken by someone else meanwhile
  };
  G_APAGAR("bd_ve*.*");
  // Each listed name is tested once, in list order, and the one that vanished is passed over.
  EXPECT_EQ(tested, (std::vector<std::string>{listed[0].name + "+", listed[1].name + "-", listed[2].name + "+"}));
  EXPECT_FALSE(present(listed[0].name));
}

}  // namespace
