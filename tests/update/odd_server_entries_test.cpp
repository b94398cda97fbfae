// A server directory holding, under an executable's name, an entry that is no
// regular file: the copy gives 0 at once and the copy-error road runs.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include "update/station_fixture.hpp"

namespace {

using namespace update_testing;
using Strings = std::vector<std::string>;

TEST_F(StationTest, AServerEntryThatIsNoRegularFileEndsTheStartWithTheCopyError) {
  const struct {
    const char* what;
    std::function<void(const std::string&)> make;
  } kinds[] = {
      // A copy that opened it would wait for a writer that never comes.
      {"fifo", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0755), 0); }},
      // A copy that read it would go on until the local disk is full.
      {"link to /dev/zero", [](const std::string& p) { ASSERT_EQ(::symlink("/dev/zero", p.c_str()), 0); }},
  };
  const struct {
    std::string name, staging;  // staging empty: the main program, copied in place
    bool drive;                 // the console executable is looked up without the drive
  } executables[] = {
      {"scolinux", "", true}, {"sivrel", "sivrel_novo", false}, {"sivrefis.exe", "sivrefis_novo.exe", true}};

  for (const auto& kind : kinds) {
    for (const auto& exe : executables) {
      SCOPED_TRACE(std::string(kind.what) + " as " + exe.name);
      put_all_local_equal();
      put_local(exe.name, "old local executable");
      stdfs::remove(srv + exe.name);
      kind.make(srv + exe.name);
      if (!exe.staging.empty()) put_local(exe.staging, "left by an earlier start");

      ::alarm(5);  // a copy that waits or never ends cuts the test run off
      EXPECT_TRUE(run());
      ::alarm(0);

      const std::string from = exe.drive ? server_path(exe.name) : srv + exe.name;
      const std::string error = "Erro Ao Copiar o Arquivo \"" + from + "\"";
      EXPECT_EQ(shown(), (Strings{wait_message(exe.name), error, wait_message(exe.name)}));
      // The main program is deleted for its copy; the others stay, their staging copy gone.
      Files expected;
      for (const auto& n : kExecutables) expected[n] = server_bytes(n);
      if (exe.staging.empty()) expected.erase(exe.name);
      else expected[exe.name] = "old local executable";
      EXPECT_EQ(local(), expected);

      stdfs::remove(srv + exe.name);
      put_server(exe.name, server_bytes(exe.name));
    }
  }
}

}  // namespace
