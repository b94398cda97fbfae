#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <variant>
#include <vector>

#include "build_settings.hpp"
#include "config/config_file.hpp"
#include "config/config_fixture.hpp"
#include "config/form.hpp"
#include "config/startup_config.hpp"
#include "globals/globals.hpp"
#include "launch/startup.hpp"
#include "platform/base/text.hpp"
#include "platform/files/files.hpp"
#include "platform/terminal/keys.hpp"
#include "support/file_fixtures.hpp"
#include "support/temp_dir.hpp"
#include "support/test_console.hpp"

namespace key = platform::key;
using config_test::blanks;
using config_test::head_bd;
using config_test::read_plain;
using config_test::write_plain;
using sivre::G;

namespace {

const std::string kNotFound = "Nao Achou o arquivo de Configuracao \"sivre.ini\"";
const std::string kTitle = "Sivre - Modulo Chamador Sivre";

using K = std::variant<int, std::string>;

// The configuration step on its real message and form: keys come scripted, and
// the terminal keeps every screen it was sent, so the order of what the user saw
// can be read back afterwards.
class ConfigStep : public ::testing::Test {
 protected:
  ConfigStep() {
    G().V_DBF_OU_BD = "B";
    t.console.set_colour("\"W+/G+\"");
    sivre::PREPARA_AMBIENTE();
  }

  // Typed ahead: the first one ends the not-found message, the rest go to the form.
  void press(const std::vector<K>& keys) {
    for (const auto& k : keys) {
      if (const int* code = std::get_if<int>(&k)) t.keys.type(*code);
      else t.keys.type_text(std::get<std::string>(k));
    }
  }

  // What the screens showed, in order, repeats left out: "not found" for the
  // message, "form" while the form's title stood on row 2, else the status row's text.
  std::vector<std::string> seen() const {
    using testing_support::TestConsole;
    std::vector<std::string> out;
    for (const auto& m : t.backend.screens) {
      const std::string status = platform::trim_blanks(TestConsole::text(m, 24, 0, 80));
      std::string what;
      if (status == kNotFound) what = "not found";
      else if (TestConsole::text(m, 2, 24, 29) == kTitle) what = "form";
      else what = status;
      if (!what.empty() && (out.empty() || out.back() != what)) out.push_back(what);
    }
    return out;
  }

  std::string local_dir() const { return std::filesystem::current_path().string() + "/"; }

  testing_support::TestConsole t;  // first: fresh program-wide variables
  testing_support::TempDir dir;
};

TEST_F(ConfigStep, APresentFileIsReadWithoutMessageOrForm) {
  write_plain(head_bd("P", "postgres", "pw", "sivre", "10.1.1.1") + "k1____k3__/opt/app/__S__1.2.3.4__N__sh__/opt/app/__S__");
  EXPECT_TRUE(sivre::LER_ARQ_CRIPTOGRAFADO_E_ESTACAO_OK());
  EXPECT_TRUE(seen().empty());
  EXPECT_EQ(t.keys.waits, 0);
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
    write_plain(c.plain);
    EXPECT_TRUE(sivre::LER_ARQ_CRIPTOGRAFADO_E_ESTACAO_OK());
    EXPECT_TRUE(seen().empty());
    EXPECT_EQ(G().W_TEM_ARQ_SIVRE_INI, "N");
    EXPECT_EQ(G().W_TIPO_BD, " ");
    EXPECT_EQ(G().W_USER_ROOT_BD, blanks(20));
    EXPECT_EQ(G().W_SENHA_ROOT_BD, blanks(20));
    EXPECT_EQ(G().W_DATABASE_BD, blanks(20));
    EXPECT_EQ(G().W_IP_BANCO_DADOS, blanks(120));
    EXPECT_EQ(G().WDIRETORIO, c.directory);
    EXPECT_EQ(G().W_SERVIDOR_OU_ESTACAO, c.kind);
  }
  EXPECT_EQ(t.keys.waits, 0);
}

TEST_F(ConfigStep, MissingFileShowsTheMessageThenTheFormAndKeepsWhatTheFormLeft) {
  G().W_USER_ROOT_BD = "from before";
  // The form's edit copies as the form's first key wait finds them.
  std::vector<std::string> copies_at_opening;
  t.keys.on_wait = [&] {
    const sivre::EditCopies* w = sivre::running_edit_copies();
    if (w && copies_at_opening.empty())
      copies_at_opening = {w->WW_TIPO_BD, w->WW_USER_ROOT_BD, w->WW_SENHA_ROOT_BD, w->WW_DATABASE_BD,
                           w->WW_IP_BANCO_DADOS};
  };
  press({std::string(" ")});
  press(std::vector<K>(6, K{key::Enter}));  // through the network fields to the database type
  press({std::string("m"), key::PgDn, std::string("s")});
  EXPECT_TRUE(sivre::LER_ARQ_CRIPTOGRAFADO_E_ESTACAO_OK());

  EXPECT_EQ(seen(), (std::vector<std::string>{"not found", "form"}));
  EXPECT_EQ(copies_at_opening, (std::vector<std::string>{" ", blanks(20), blanks(20), blanks(20), blanks(120)}));
  EXPECT_EQ(sivre::running_edit_copies(), nullptr);  // gone with the form
  EXPECT_EQ(t.keys.remaining(), 0u);
  EXPECT_EQ(G().W_TEM_ARQ_SIVRE_INI, "N");
  EXPECT_EQ(G().W_TIPO_BD, "M");
  // The form's 33 characters: a read of the file would give its 20.
  EXPECT_EQ(G().W_USER_ROOT_BD, "root" + blanks(29));
  EXPECT_EQ(G().WDIRETORIO, local_dir());
  EXPECT_EQ(read_plain().substr(0, 188),
            head_bd("M", "root", std::string(settings::SENHA_PADRAO_BD), "sivre", "localhost"));
}

TEST_F(ConfigStep, MissingFileWithTheFormsSaveWritesAFileTheNextStartReads) {
  press({std::string(" "), key::Enter, std::string("10.0.0.7"), key::PgDn, std::string("s")});
  EXPECT_TRUE(sivre::LER_ARQ_CRIPTOGRAFADO_E_ESTACAO_OK());
  EXPECT_EQ(seen(), (std::vector<std::string>{"not found", "form"}));
  EXPECT_EQ(G().W_IP_SERVIDOR, "10.0.0.7");

  sivre::reset_globals();
  G().V_DBF_OU_BD = "B";
  const std::size_t screens = t.backend.screens.size();
  const int waits = t.keys.waits;
  EXPECT_TRUE(sivre::LER_ARQ_CRIPTOGRAFADO_E_ESTACAO_OK());
  EXPECT_EQ(t.backend.screens.size(), screens);  // no message the second time
  EXPECT_EQ(t.keys.waits, waits);
  EXPECT_EQ(G().W_TEM_ARQ_SIVRE_INI, "S");
  EXPECT_EQ(G().W_IP_SERVIDOR, "10.0.0.7");
  EXPECT_EQ(G().WDIRETORIO, local_dir());
  EXPECT_EQ(G().W_USER_ROOT_BD, blanks(20));
  EXPECT_EQ(G().WDIR_SERVIDOR, "");
}

TEST_F(ConfigStep, NoFileAfterTheFormShowsTheMessageAgainAndEndsTheProgram) {
  struct Case {
    const char* name;
    std::vector<K> keys;
  };
  for (const Case& c : std::vector<Case>{
           {"Esc in the first field", {key::Esc}},
           {"Esc after a no at the confirmation", {key::PgDn, std::string("n"), key::Enter, key::Esc}},
           // The refusal's wait takes the Esc, and the form is left as by Esc in the field.
           {"Esc during a refusal message", {key::Enter, std::string("a__b"), key::Enter, key::Esc}},
       }) {
    SCOPED_TRACE(c.name);
    sivre::reset_globals();
    sivre::set_platform_flags();
    t.backend.screens.clear();
    press({std::string(" ")});
    press(c.keys);
    EXPECT_THROW(sivre::LER_ARQ_CRIPTOGRAFADO_E_ESTACAO_OK(), sivre::ProgramEnd);
    EXPECT_EQ(seen(), (std::vector<std::string>{"not found", "form", "not found"}));
    EXPECT_EQ(t.keys.remaining(), 0u);
    EXPECT_FALSE(platform::fs::exists("sivre.ini"));
  }
}

TEST_F(ConfigStep, AWriteThatFailsEndsTheProgramAfterTheMessage) {
  testing_support::SmallDisk ro(dir.dir() / "ro");
  if (!ro.can_be_read_only()) GTEST_SKIP() << "no read-only directory can be had here";
  std::filesystem::current_path(ro.path());
  ASSERT_TRUE(ro.make_read_only());
  press({std::string(" "), key::PgDn, std::string("s")});
  EXPECT_THROW(sivre::LER_ARQ_CRIPTOGRAFADO_E_ESTACAO_OK(), sivre::ProgramEnd);
  EXPECT_EQ(seen(), (std::vector<std::string>{"not found", "form", "not found"}));
  EXPECT_EQ(t.keys.remaining(), 0u);
  EXPECT_FALSE(platform::fs::exists("sivre.ini"));
}

// No configuration file can be had: a directory under its name, which is not a file
// to read and takes no file in its place; or a write whose flush or close fails
// (a network disk that reports the lost write late), which renames nothing into place.
TEST_F(ConfigStep, NoFileToBeHadShowsTheMessageAndTheFormThenEndsTheProgram) {
  for (const char* c : {"a directory named sivre.ini", "fsync", "close"}) {
    SCOPED_TRACE(c);
    sivre::reset_globals();
    sivre::set_platform_flags();
    t.backend.screens.clear();
    testing_support::Faults faults;
    if (std::string(c) == "fsync") faults.unflushable.insert("sivre.ini");
    else if (std::string(c) == "close") faults.unclosable.insert("sivre.ini");
    else std::filesystem::create_directory("sivre.ini");
    press({std::string(" "), key::PgDn, std::string("s")});
    EXPECT_THROW(sivre::LER_ARQ_CRIPTOGRAFADO_E_ESTACAO_OK(), sivre::ProgramEnd);
    EXPECT_EQ(seen(), (std::vector<std::string>{"not found", "form", "not found"}));
    EXPECT_EQ(t.keys.remaining(), 0u);
    EXPECT_FALSE(platform::fs::exists("sivre.ini"));
    std::error_code ec;
    std::filesystem::remove("sivre.ini", ec);
    EXPECT_TRUE(std::filesystem::is_empty(".")) << "a temporary file stayed";
  }
}

// A local directory the form cannot offer is told before anything of the form is
// drawn, and the start takes the road of Esc.
TEST_F(ConfigStep, ALocalDirectoryTheFormCannotOfferEndsTheProgramWithoutTheForm) {
  struct Case {
    const char* name;
    const char* directory;
    bool removed;
    std::string message;
  };
  for (const Case& c : std::vector<Case>{
           {"two underscores", "inst__a", false, "Diretorio Local com \"__\" nao pode ser gravado"},
           {"removed while starting", "gone", true, "Nao foi possivel obter o nome do Diretorio Local"},
       }) {
    SCOPED_TRACE(c.name);
    sivre::reset_globals();
    sivre::set_platform_flags();
    t.backend.screens.clear();
    const auto where = dir.dir() / c.directory;
    std::filesystem::create_directory(where);
    ASSERT_EQ(::chdir(where.c_str()), 0);
    if (c.removed) std::filesystem::remove(where);
    press({std::string(" "), std::string(" ")});  // end the not-found message and the refusal
    EXPECT_THROW(sivre::LER_ARQ_CRIPTOGRAFADO_E_ESTACAO_OK(), sivre::ProgramEnd);
    const bool written = platform::fs::exists("sivre.ini");
    ASSERT_EQ(::chdir(dir.dir().c_str()), 0);
    EXPECT_EQ(seen(), (std::vector<std::string>{"not found", c.message, "not found"}));
    EXPECT_EQ(t.keys.remaining(), 0u);
    EXPECT_FALSE(written);
    EXPECT_EQ(G().WDIRETORIO, "");  // never offered
  }
}

}  // namespace
