#pragma once
// A station and its server directory on one temporary disk: "N:" in the working
// directory links to the root, so "N:" + the absolute server directory reaches it.
#include <gtest/gtest.h>

#include <map>

#include "update/update_fixture.hpp"
#include "update/update_step.hpp"

namespace update_testing {

inline const std::vector<std::string> kExecutables = {"scolinux",     "sivrel",       "sivrew.exe",  "sivrefis.exe",
                                                      "sivreiex.exe", "sivrepro.exe", "sivrefol.exe"};
inline constexpr std::time_t kServerTime = 1709640425;
inline constexpr std::time_t kOlderTime = 1709000000;

inline std::string wait_message(const std::string& name) { return "Espere, Atualizando \"" + name + "\""; }
inline const std::string kCannotUpdate = "Nao Conseguiu Atualizar, reinicie o computador e tente novamente";

using Files = std::map<std::string, std::string>;

class StationTest : public ::testing::Test {
 public:
  void SetUp() override {
    srv = tmp.path() + "/s/";
    stdfs::create_directories("l");
    stdfs::create_directories(srv);
    ::symlink("/", "N:");
    auto& g = sivre::G();
    g.W_SERVIDOR_OU_ESTACAO = "E";
    g.WDIRETORIO = "l";
    g.WDIR_SERVIDOR = srv;
    g.WLETRAMAPEAMENTO = "N";
    g.W_IP_SERVIDOR = "10.0.0.1";
    g.WCOMPARTILHAMENTO = "progs";
    for (std::size_t i = 0; i < kExecutables.size(); ++i) put_server(kExecutables[i], server_bytes(kExecutables[i]));
  }

  static std::string server_bytes(const std::string& name) { return "new " + name + pattern(700 + name.size()); }
  void put_server(const std::string& name, const std::string& bytes, std::time_t when = kServerTime) {
    write_file(srv + name, bytes, when);
  }
  void put_local(const std::string& name, const std::string& bytes, std::time_t when = kOlderTime) {
    write_file("l/" + name, bytes, when);
  }
  // The local executable equal to the server's: same bytes and modification time.
  void put_local_equal(const std::string& name) { put_local(name, read_file(srv + name), mtime_of(srv + name)); }
  void put_all_local_equal() {
    for (const auto& name : kExecutables) put_local_equal(name);
  }
  std::string server_path(const std::string& name) const { return "N:" + srv + name; }

  // Everything in the local directory, by name.
  Files local() const {
    Files out;
    for (const auto& e : stdfs::directory_iterator("l"))
      out[e.path().filename().string()] = e.is_directory() ? "<dir>" : read_file(e.path().string());
    return out;
  }
  // The local directory after the first start from an empty one.
  Files first_start() const {
    Files f;
    f["scolinux"] = server_bytes("scolinux");
    f["sivrel_novo"] = server_bytes("sivrel");
    f["sivrew_novo.exe"] = server_bytes("sivrew.exe");
    for (const char* m : {"sivrefis.exe", "sivreiex.exe", "sivrepro.exe", "sivrefol.exe"}) f[m] = server_bytes(m);
    return f;
  }

  bool run() {
    con.backend.status_texts.clear();
    con.shell.commands.clear();
    return ends_program(sivre::ATUALIZA_SIVRECON_E_SIVREWIN);
  }
  const std::vector<std::string>& shown() const { return con.backend.status_texts; }

  testing_support::TempDir tmp;
  testing_support::TestConsole con;
  std::string srv;
};

}  // namespace update_testing
