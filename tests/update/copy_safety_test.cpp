// What the update leaves under the names it writes when a copy's bytes cannot be
// trusted, and when those names hold links.
#include <gtest/gtest.h>

#include <fstream>

#include "update/station_fixture.hpp"

namespace {

using namespace update_testing;
using Strings = std::vector<std::string>;

// A flush or a close that fails (a network disk that reports the lost write late):
// the copy error, and the name of each road as its bad copy leaves it, with no
// temporary anywhere: the main program was deleted for its copy, an executable with
// a staging copy keeps the one in use.
TEST_F(StationTest, ACopyWhoseFlushOrCloseFailsIsACopyErrorAndLeavesNothing) {
  const struct {
    std::string name, target, server;
    bool stays;  // the local executable stays
  } roads[] = {
      {"scolinux", "l/scolinux", server_path("scolinux"), false},
      {"sivrefis.exe", "l/sivrefis_novo.exe", server_path("sivrefis.exe"), true},
      {"sivrel", "l/sivrel_novo", srv + "sivrel", true},
  };
  for (const char* fault : {"fsync", "close"}) {
    for (const auto& road : roads) {
      SCOPED_TRACE(std::string(fault) + " " + road.target);
      for (const auto& e : stdfs::directory_iterator("l")) stdfs::remove_all(e.path());
      put_all_local_equal();
      put_local(road.name, "old local executable");
      Faults faults;
      (std::string(fault) == "fsync" ? faults.unflushable : faults.unclosable).insert(road.target);
      EXPECT_TRUE(run());
      EXPECT_EQ(shown(), (Strings{wait_message(road.name), "Erro Ao Copiar o Arquivo \"" + road.server + "\"",
                                  wait_message(road.name)}));
      Files want;
      for (const auto& n : kExecutables) want[n] = read_file(srv + n);
      if (road.stays) want[road.name] = "old local executable";
      else want.erase(road.name);
      EXPECT_EQ(local(), want);
    }
  }
}

// A server file rewritten in place while a start copies it (an installer copying the
// same version over it): the copy opens it at one size and reads it to its end at
// another, the size the listing gave. That is no whole copy, though its count matches:
// the copy error, and nothing under the name.
TEST_F(StationTest, AServerFileRewrittenUnderTheCopyIsACopyError) {
  put_all_local_equal();
  put_local("scolinux", "old local executable");
  const std::string listed = read_file(srv + "scolinux");
  const auto rewrite = [&](const std::string& bytes) {
    std::ofstream(srv + "scolinux", std::ios::binary | std::ios::trunc) << bytes;
  };
  Faults faults;
  // After the listing and the deletion of the local copy, before the copy opens it.
  faults.on_exists = [&](const std::string& path, bool found) {
    if (path == "l/scolinux" && !found) rewrite(listed + "a longer version");
  };
  faults.on_copy = [&](const std::string& to) {
    if (to == "l/scolinux") rewrite(listed);
  };
  EXPECT_TRUE(run());
  EXPECT_EQ(shown(), (Strings{wait_message("scolinux"), "Erro Ao Copiar o Arquivo \"" + server_path("scolinux") + "\"",
                              wait_message("scolinux")}));
  Files want;
  for (const auto& n : kExecutables) want[n] = read_file(srv + n);
  want.erase("scolinux");
  EXPECT_EQ(local(), want);
}

// Links under every name the update writes, dangling (left by an earlier installation,
// or planted) or leading out of the installation: each is replaced as an entry of its
// own, nothing outside is made or changed, and the outcome is that of a first start.
TEST_F(StationTest, LinksUnderTheNamesTheUpdateWritesAreReplacedNeverFollowed) {
  write_file("outside/file", "not the installation's");
  const auto link = [](const std::string& name, const std::string& to) {
    ASSERT_EQ(::symlink(to.c_str(), ("l/" + name).c_str()), 0) << name;
  };
  for (const char* name : {"scolinux", "sivrel_novo", "sivrew_novo.exe", "sivrefis.exe", "sivrefis_novo.exe",
                           "sivreiex_novo.exe", "sivreiex_old.exe"})
    link(name, std::string("../outside/made-through-") + name);
  put_local("sivreiex.exe", "old local executable");  // exchanged through its old name
  link("sivrepro.exe", "../outside/file");            // a link to a file counts as the file
  link("sivrepro_old.exe", "../outside/file");

  EXPECT_FALSE(run());
  EXPECT_EQ(local(), first_start());
  for (const auto& e : stdfs::directory_iterator("l")) EXPECT_FALSE(e.is_symlink()) << e.path();
  Files outside;
  for (const auto& e : stdfs::directory_iterator("outside")) outside[e.path().filename().string()] = read_file(e.path());
  EXPECT_EQ(outside, (Files{{"file", "not the installation's"}}));
}

}  // namespace
