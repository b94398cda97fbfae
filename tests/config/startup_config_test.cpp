#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "config/config_file.hpp"
#include "config/config_fixture.hpp"
#include "config/startup_config.hpp"
#include "config/startup_config_seam.hpp"
#include "globals/globals.hpp"
#include "platform/files/files.hpp"
#include "support/temp_dir.hpp"
#include "support/test_console.hpp"

using config_test::blanks;
using config_test::head_bd;
using config_test::write_plain;
using sivre::G;

namespace {

const std::string kNotFound = "Nao Achou o arquivo de Configuracao \"sivre.ini\"";

// The step with its message and its form recorded in the order they happen.
class ConfigStep : public ::testing::Test {
 protected:
  void SetUp() override {
    G().V_DBF_OU_BD = "B";
    sivre::startup_config_seam::error = [this](std::string_view m) { events.push_back("G_ERRO " + std::string(m)); };
    sivre::startup_config_seam::form = [this](std::string_view arg) {
      events.push_back("form " + std::string(arg));
      seen_by_form = {G().W_TIPO_BD, G().W_USER_ROOT_BD, G().W_SENHA_ROOT_BD, G().W_DATABASE_BD,
                      G().W_IP_BANCO_DADOS};
      return form ? form() : false;
    };
  }
  void TearDown() override { sivre::startup_config_seam::reset(); }

  testing_support::TestConsole t;  // fresh program-wide variables
  testing_support::TempDir dir;
  std::vector<std::string> events;
  std::vector<std::string> seen_by_form;
  std::function<bool()> form;
};

TEST_F(ConfigStep, APresentFileIsReadWithoutMessageOrForm) {
  write_plain(head_bd("P", "postgres", "pw", "sivre", "10.1.1.1") + "k1____k3__/opt/app/__S__1.2.3.4__N__sh__/opt/app/__S__");
  EXPECT_TRUE(sivre::LER_ARQ_CRIPTOGRAFADO_E_ESTACAO_OK());
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(G().W_TEM_ARQ_SIVRE_INI, "S");
  EXPECT_EQ(G().W_TIPO_BD, "P");
  EXPECT_EQ(G().W_USER_ROOT_BD, "postgres" + blanks(12));
  EXPECT_EQ(G().W_VALOR_LEVADO_1, "k1");
  EXPECT_EQ(G().W_VALOR_LEVADO_2, "");
  EXPECT_EQ(G().W_VALOR_LEVADO_3, "k3");
  EXPECT_EQ(G().WDIRETORIO, "/opt/app/");
  EXPECT_EQ(G().W_SERVIDOR_OU_ESTACAO, "S");
  EXPECT_EQ(G().WMANTERMAPEAMENTO, "S");
}

// Whatever a present file holds, the start-up goes on with it.
TEST_F(ConfigStep, AnEmptyFileOrOneOfTheOtherEditionIsAcceptedWithBlankDatabaseValues) {
  struct Case {
    const char* name;
    std::string plain;
    std::string directory, kind;
  };
  for (const Case& c : std::vector<Case>{
           {"empty", "", "", ""},
           {"other edition", "-SIVREF" + blanks(181) + "______/d/__E__", "/d/", "E"},
           {"noise", std::string(50, '\x1a'), "", ""},
       }) {
    SCOPED_TRACE(c.name);
    sivre::reset_globals();
    G().V_DBF_OU_BD = "B";
    events.clear();
    write_plain(c.plain);
    EXPECT_TRUE(sivre::LER_ARQ_CRIPTOGRAFADO_E_ESTACAO_OK());
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(G().W_TEM_ARQ_SIVRE_INI, "N");
    EXPECT_EQ(G().W_TIPO_BD, " ");
    EXPECT_EQ(G().W_USER_ROOT_BD, blanks(20));
    EXPECT_EQ(G().W_SENHA_ROOT_BD, blanks(20));
    EXPECT_EQ(G().W_DATABASE_BD, blanks(20));
    EXPECT_EQ(G().W_IP_BANCO_DADOS, blanks(120));
    EXPECT_EQ(G().WDIRETORIO, c.directory);
    EXPECT_EQ(G().W_SERVIDOR_OU_ESTACAO, c.kind);
  }
}

TEST_F(ConfigStep, MissingFileShowsTheMessageThenTheFormAndKeepsWhatTheFormLeft) {
  G().W_USER_ROOT_BD = "from before";
  form = [] {
    G().W_TIPO_BD = "M";
    G().W_USER_ROOT_BD = "root" + blanks(29);
    G().WDIRETORIO = "/opt/app/";
    // Content the reader would turn into blanks: proves the file is not read back.
    return platform::fs::write_whole("sivre.ini", "not a configuration");
  };
  EXPECT_TRUE(sivre::LER_ARQ_CRIPTOGRAFADO_E_ESTACAO_OK());
  EXPECT_EQ(events, (std::vector<std::string>{"G_ERRO " + kNotFound, "form S"}));
  EXPECT_EQ(seen_by_form, (std::vector<std::string>{" ", blanks(20), blanks(20), blanks(20), blanks(120)}));
  EXPECT_EQ(G().W_TEM_ARQ_SIVRE_INI, "N");
  EXPECT_EQ(G().W_TIPO_BD, "M");
  EXPECT_EQ(G().W_USER_ROOT_BD, "root" + blanks(29));
  EXPECT_EQ(G().WDIRETORIO, "/opt/app/");
}

TEST_F(ConfigStep, MissingFileWithTheFormsSaveWritesAFileTheNextStartReads) {
  form = [] {
    G().W_SERVIDOR_OU_ESTACAO = "E";
    G().WDIRETORIO = "/opt/app/";
    G().W_IP_SERVIDOR = "10.0.0.7       ";
    G().WLETRAMAPEAMENTO = "N";
    G().WMANTERMAPEAMENTO = "N";
    G().WCOMPARTILHAMENTO = blanks(40);
    G().WDIR_SERVIDOR = blanks(40);
    sivre::write_config_file();
    return true;
  };
  EXPECT_TRUE(sivre::LER_ARQ_CRIPTOGRAFADO_E_ESTACAO_OK());
  EXPECT_EQ(events.size(), 2u);
  EXPECT_EQ(G().W_IP_SERVIDOR, "10.0.0.7");

  sivre::reset_globals();
  G().V_DBF_OU_BD = "B";
  EXPECT_TRUE(sivre::LER_ARQ_CRIPTOGRAFADO_E_ESTACAO_OK());
  EXPECT_EQ(events.size(), 2u);  // no message the second time
  EXPECT_EQ(G().W_TEM_ARQ_SIVRE_INI, "S");
  EXPECT_EQ(G().W_IP_SERVIDOR, "10.0.0.7");
  EXPECT_EQ(G().W_USER_ROOT_BD, blanks(20));
  EXPECT_EQ(G().WDIR_SERVIDOR, "");
}

TEST_F(ConfigStep, NoFileAfterTheFormShowsTheMessageAgainAndEndsTheProgram) {
  struct Case {
    const char* name;
    std::function<bool()> form;
  };
  for (const Case& c : std::vector<Case>{
           {"left with Esc", [] { return false; }},
           {"confirmed but nothing written", [] { return true; }},
           // A file written but left by Esc does not count either.
           {"Esc after a file appeared", [] { return platform::fs::write_whole("sivre.ini", "x") && false; }},
       }) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove("sivre.ini");
    events.clear();
    form = c.form;
    EXPECT_THROW(sivre::LER_ARQ_CRIPTOGRAFADO_E_ESTACAO_OK(), sivre::ProgramEnd);
    EXPECT_EQ(events, (std::vector<std::string>{"G_ERRO " + kNotFound, "form S", "G_ERRO " + kNotFound}));
  }
}

TEST_F(ConfigStep, AWriteThatFailsEndsTheProgramAfterTheMessage) {
  testing_support::SmallDisk ro(dir.dir() / "ro");
  if (!ro.can_be_read_only()) GTEST_SKIP() << "no read-only directory can be had here";
  std::filesystem::current_path(ro.path());
  ASSERT_TRUE(ro.make_read_only());
  bool written = true;
  form = [&] {
    G().WDIRETORIO = "/opt/app/";
    written = sivre::write_config_file();
    return true;
  };
  EXPECT_THROW(sivre::LER_ARQ_CRIPTOGRAFADO_E_ESTACAO_OK(), sivre::ProgramEnd);
  EXPECT_FALSE(written);
  EXPECT_EQ(events, (std::vector<std::string>{"G_ERRO " + kNotFound, "form S", "G_ERRO " + kNotFound}));
  EXPECT_FALSE(platform::fs::exists("sivre.ini"));
}

}  // namespace
