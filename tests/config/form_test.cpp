#include "config/form.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <variant>
#include <vector>

#include "build_settings.hpp"
#include "config/config_fixture.hpp"
#include "globals/globals.hpp"
#include "launch/startup.hpp"
#include "platform/files/files.hpp"
#include "platform/terminal/console.hpp"
#include "platform/terminal/keys.hpp"
#include "support/temp_dir.hpp"
#include "support/test_console.hpp"

namespace key = platform::key;
using config_test::blanks;
using config_test::head_bd;
using config_test::read_plain;
using platform::ScreenModel;
using sivre::G;

namespace {

using K = std::variant<int, std::string>;

const std::string kConfirm = "Confirma os Dados ? (S/N)";
const std::string kListMsg = "O Campo nao pode ter \"__\" nem terminar com \"_\"";

// A row as text, frame characters as + - |.
std::string row_of(const ScreenModel& m, int r, int col = 0, int len = 80) {
  std::string s;
  for (int c = col; c < col + len && c < m.cols(); ++c) {
    const unsigned char ch = m.at(r, c).ch;
    s += ch == 179 ? '|' : ch == 196 ? '-' : (ch == 218 || ch == 191 || ch == 192 || ch == 217) ? '+'
                                                                                             : static_cast<char>(ch);
  }
  return s;
}

class Form : public ::testing::Test {
 protected:
  void SetUp() override {
    // The start-up as far as the configuration step, with its blanked database values,
    // in the database edition whatever the build's.
    G().V_DBF_OU_BD = "B";
    s.console.set_colour("\"W+/G+\"");
    sivre::PREPARA_AMBIENTE();
    auto& g = G();
    g.W_TIPO_BD = " ";
    g.W_USER_ROOT_BD = blanks(20);
    g.W_SENHA_ROOT_BD = blanks(20);
    g.W_DATABASE_BD = blanks(20);
    g.W_IP_BANCO_DADOS = blanks(120);
  }

  // Keys typed at a moment of the fake clock (typed ahead when it is not later than the wait).
  void press(const std::vector<K>& keys, std::int64_t at_ms = 0) {
    for (const auto& k : keys) {
      if (const int* code = std::get_if<int>(&k)) s.keys.type(*code, at_ms);
      else
        for (unsigned char c : std::get<std::string>(k)) s.keys.type(c, at_ms);
    }
  }

  bool run() { return sivre::CRIA_SIVRE_INI("S"); }

  std::string local_dir() const {
    std::string p = std::filesystem::current_path().string();
    return p == "/" ? "//" : p + "/";
  }

  // The screens the terminal was shown while the cursor waited in a field at (row, col).
  std::vector<const ScreenModel*> waits_at(int row, int col) {
    std::vector<const ScreenModel*> out;
    for (const auto& m : s.backend.screens)
      if (m.cursor_visible() && m.cursor_row() == row && m.cursor_col() == col) out.push_back(&m);
    return out;
  }
  int shown_with(int row, const std::string& text) {
    int n = 0;
    for (const auto& m : s.backend.screens)
      if (row_of(m, row).find(text) != std::string::npos) ++n;
    return n;
  }

  std::string list(const std::string& kind, const std::string& addr, const std::string& letter,
                   const std::string& share, const std::string& server_dir, const std::string& keep) {
    return "______" + local_dir() + "__" + kind + "__" + addr + "__" + letter + "__" + share + "__" + server_dir +
           "__" + keep + "__";
  }

  testing_support::TempDir dir;
  testing_support::TestConsole s;
};

TEST_F(Form, StationRoadWritesTheTypedValuesAndTheDefaultsOfTheType) {
  testing_support::fill_screen(s.console, '.');
  const auto before = s.console.save_all();
  press({std::string("e"),                  // kind: fills, moves on
         std::string("10.0.0.5"), key::Enter, std::string("f"), std::string("s"),
         std::string("dados"), key::Enter, std::string("/srv/sivre/"), key::Enter,
         std::string("p"),                  // database type: the PostgreSQL defaults
         key::Enter, key::Enter, key::Enter, key::Enter,  // host, user, password, name: the last ends it
         std::string("s")});
  EXPECT_TRUE(run());

  auto& g = G();
  EXPECT_EQ(g.W_SERVIDOR_OU_ESTACAO, "E");
  EXPECT_EQ(g.W_IP_SERVIDOR, "10.0.0.5");
  EXPECT_EQ(g.WLETRAMAPEAMENTO, "F");
  EXPECT_EQ(g.WMANTERMAPEAMENTO, "S");
  EXPECT_EQ(g.WCOMPARTILHAMENTO, "dados");
  EXPECT_EQ(g.WDIR_SERVIDOR, "/srv/sivre/");
  EXPECT_EQ(g.WDIRETORIO, local_dir());
  EXPECT_EQ(g.W_TIPO_BD, "P");
  EXPECT_EQ(g.W_IP_BANCO_DADOS, std::string(settings::IP_PADRAO_POSTGRESQL) + blanks(19));
  EXPECT_EQ(g.W_USER_ROOT_BD, "postgres" + blanks(25));
  EXPECT_EQ(g.W_SENHA_ROOT_BD, std::string(settings::SENHA_PADRAO_BD) + blanks(14));
  EXPECT_EQ(g.W_DATABASE_BD, "sivre" + blanks(28));
  EXPECT_EQ(read_plain(), head_bd("P", "postgres", std::string(settings::SENHA_PADRAO_BD), "sivre",
                                  std::string(settings::IP_PADRAO_POSTGRESQL)) +
                              list("E", "10.0.0.5", "F", "dados", "/srv/sivre/", "S"));

  // While the cursor stood in the password field it showed a star per character.
  const auto in_password = waits_at(19, 35);
  ASSERT_FALSE(in_password.empty());
  EXPECT_EQ(row_of(*in_password.back(), 19, 35, 20), "******" + blanks(14));
  // Closing: the screen as it was, the cursor hidden.
  EXPECT_EQ(s.console.model().cells(), before.cells);
  EXPECT_FALSE(s.console.cursor_visible());
}

TEST_F(Form, ServerRoadJumpsToTheDatabaseTypeAndBackAndSavesTheLocalDirectoryAsServerDirectory) {
  press({std::string("s"), std::string("x")});  // x is typed ahead: the pushed keys drop it
  press({std::string("m"), key::Up, key::Up}, 10'000);  // to the host, the type, and back to the kind
  press({key::Enter}, 20'000);                           // and over the network fields again
  press({key::PgDn, std::string("s")}, 30'000);
  EXPECT_TRUE(run());

  const auto in_type = waits_at(16, 35);
  ASSERT_EQ(in_type.size(), 3u);
  EXPECT_EQ(row_of(*in_type[0], 14, 26, static_cast<int>(local_dir().size())), local_dir());
  EXPECT_EQ(row_of(*in_type[0], 10, 33, 15), blanks(15));  // x went nowhere
  EXPECT_EQ(waits_at(9, 33).size(), 2u);                     // at the opening and after the Up road
  EXPECT_TRUE(waits_at(10, 33).empty());                     // never waited in the network fields
  EXPECT_TRUE(waits_at(14, 26).empty());

  auto& g = G();
  EXPECT_EQ(g.W_SERVIDOR_OU_ESTACAO, "S");
  EXPECT_EQ(g.WDIR_SERVIDOR, local_dir());
  EXPECT_EQ(g.W_IP_BANCO_DADOS, "localhost" + blanks(24));
  EXPECT_EQ(g.W_USER_ROOT_BD, "root" + blanks(29));
  EXPECT_EQ(read_plain(), head_bd("M", "root", std::string(settings::SENHA_PADRAO_BD), "sivre", "localhost") +
                              list("S", "", "N", "", local_dir(), "N"));
}

TEST_F(Form, LeavingTheTypeFieldAgainPutsTheDefaultsBackAlsoInALaterPass) {
  const std::vector<K> to_type(6, K{key::Enter});
  press(to_type);
  press({std::string("p"), key::Enter, std::string("meu"), key::Enter, std::string("senha"), key::Enter,
         std::string("base"), key::Up, key::Up, key::Up, key::Up,  // db name, password, user, host: to the type
         key::Enter,                                               // leaves it with P again
         key::PgDn, std::string("n")});
  // Second pass: the user types over the user name, then leaves the type upward with M.
  press(to_type);
  press({key::Enter, key::Enter, std::string("outro"), key::Up, key::Up, std::string("m"), key::Up, key::PgDn,
         std::string("s")});
  EXPECT_TRUE(run());

  // The second pass drew the fields with the P defaults, 33 wide: what was typed is gone.
  const auto passes = waits_at(9, 33);
  ASSERT_EQ(passes.size(), 2u);
  EXPECT_EQ(row_of(*passes[1], 18, 35, 33), "postgres" + blanks(25));
  EXPECT_EQ(row_of(*passes[1], 19, 35, 20), "******" + blanks(14));
  EXPECT_EQ(row_of(*passes[1], 20, 35, 33), "sivre" + blanks(28));
  auto& g = G();
  EXPECT_EQ(g.W_TIPO_BD, "M");
  EXPECT_EQ(g.W_USER_ROOT_BD, "root" + blanks(29));
  EXPECT_EQ(g.W_SENHA_ROOT_BD, std::string(settings::SENHA_PADRAO_BD) + blanks(14));
  EXPECT_EQ(g.W_DATABASE_BD, "sivre" + blanks(28));
  EXPECT_EQ(g.W_IP_BANCO_DADOS, "localhost" + blanks(24));
}

TEST_F(Form, RecordTypeKeptWhenTheTypeIsLeftUnchanged) {
  auto& g = G();
  g.W_TIPO_BD = "P";
  g.W_USER_ROOT_BD = "fulano" + blanks(14);
  press(std::vector<K>(6, K{key::Enter}));
  press({key::Enter, key::PgDn, std::string("s")});
  EXPECT_TRUE(run());
  EXPECT_EQ(g.W_USER_ROOT_BD, "fulano" + blanks(14));
  EXPECT_EQ(g.W_IP_BANCO_DADOS, blanks(120));
}

TEST_F(Form, BlankTypeHoldsTheCursorSilentlyUntilPOrM) {
  press(std::vector<K>(6, K{key::Enter}));
  press({key::Up, key::ShiftTab, key::Down, key::Tab, key::Enter, key::PgDn, key::PgUp, key::CtrlHome, key::Esc});
  EXPECT_FALSE(run());
  EXPECT_EQ(waits_at(16, 35).size(), 9u);  // every key was read in the type field
  EXPECT_EQ(shown_with(24, "ESC-Volta"), static_cast<int>(s.backend.screens.size()));
  EXPECT_FALSE(platform::fs::exists("sivre.ini"));
}

TEST_F(Form, NoAndEscAtTheConfirmationDrawTheFormAgainWithTheTypedValues) {
  press({key::Enter, std::string("9.9.9.9"), key::PgDn, std::string("n")});
  press({key::PgDn, key::Esc, key::PgDn, std::string("s")});
  EXPECT_TRUE(run());
  EXPECT_EQ(shown_with(24, kConfirm), 3);
  const auto in_kind = waits_at(9, 33);
  ASSERT_EQ(in_kind.size(), 3u);  // each pass starts in the first field
  for (const auto* m : {in_kind[1], in_kind[2]}) {
    EXPECT_EQ(row_of(*m, 10, 0), "|    Ip do Servidor............: 9.9.9.9" + blanks(39) + "|");
    EXPECT_EQ(row_of(*m, 24, 18, 44), "ESC-Volta       Alt_F-Ajuda       F2-Tabelas");
  }
  EXPECT_EQ(read_plain(), head_bd(" ", "", "", "", "") + list("E", "9.9.9.9", "N", "", "", "N"));
}

TEST_F(Form, EscInAFieldLeavesWithoutAFileKeepingTheFieldsLeftBefore) {
  press({key::Enter, std::string("1.2.3.4"), key::Enter, std::string("q"), std::string("X"), key::Esc});
  EXPECT_FALSE(run());
  EXPECT_FALSE(platform::fs::exists("sivre.ini"));
  auto& g = G();
  EXPECT_EQ(g.W_IP_SERVIDOR, "1.2.3.4" + blanks(8));
  EXPECT_EQ(g.WLETRAMAPEAMENTO, "Q");
  EXPECT_EQ(g.WMANTERMAPEAMENTO, "N");  // X was typed into it, Esc gave the value back
  EXPECT_EQ(s.console.last_key(), key::Esc);
  EXPECT_EQ(shown_with(24, kConfirm), 0);
  EXPECT_EQ(g.W_TIPO_BD, " ");  // the record's database values are untouched
}

TEST_F(Form, PageDownRightAfterTheOpeningSavesTheDefaults) {
  G().WDIR_SERVIDOR = "old";  // what the record held before is not offered
  press({key::PgDn, std::string("s")});
  EXPECT_TRUE(run());
  EXPECT_EQ(read_plain(), head_bd(" ", "", "", "", "") + list("E", "", "N", "", "", "N"));
  EXPECT_EQ(G().WDIR_SERVIDOR, "");
  EXPECT_EQ(G().W_IP_BANCO_DADOS, blanks(120));
}

// The one-character fields take their letter upper-cased, every one of them: a drive
// letter typed "z" is stored as "Z".
TEST_F(Form, EveryLetterTypedInTheDriveLetterFieldIsStoredUpperCased) {
  for (char letter = 'a'; letter <= 'z'; ++letter) {
    SCOPED_TRACE(letter);
    const std::string upper(1, static_cast<char>(letter - 'a' + 'A'));
    press({key::Enter, key::Enter, std::string(1, letter), key::PgDn, std::string("s")});
    EXPECT_TRUE(run());
    EXPECT_EQ(G().WLETRAMAPEAMENTO, upper);
    EXPECT_EQ(read_plain().substr(188), list("E", "", upper, "", "", "N"));
  }
}

TEST_F(Form, ScreenOfTheFirstPass) {
  press({key::Esc});
  EXPECT_FALSE(run());
  ASSERT_FALSE(waits_at(9, 33).empty());
  const ScreenModel& m = *waits_at(9, 33).front();
  const std::string d = local_dir();
  auto framed = [](std::string inside) {
    inside.resize(78, ' ');
    return "|" + inside + "|";
  };
  EXPECT_EQ(row_of(m, 1), "+" + std::string(78, '-') + "+");
  EXPECT_EQ(row_of(m, 2, 1, 52), " SIVRE" + blanks(17) + "Sivre - Modulo Chamador Sivre");
  EXPECT_EQ(row_of(m, 3), "|" + std::string(78, '-') + "|");
  std::string row4 = blanks(78);
  row4.replace(55, 21, "Versao Banco de Dados");
  row4.replace(4, 18 + d.size(), "Diretorio Local.: " + d);
  EXPECT_EQ(row_of(m, 4), "|" + row4.substr(0, 78) + "|");
  for (int r : {5, 6, 7, 8, 15, 21, 22}) EXPECT_EQ(row_of(m, r), framed("")) << r;
  EXPECT_EQ(row_of(m, 9), framed("    Servidor/Estacao..........: E"));
  EXPECT_EQ(row_of(m, 10), framed("    Ip do Servidor............:"));
  EXPECT_EQ(row_of(m, 11), framed("    Letra do Mapeamento.......: N"));
  EXPECT_EQ(row_of(m, 12), framed("    Manter o Mapeamento? S/N..: N"));
  EXPECT_EQ(row_of(m, 13), framed("    Nome do Compartilhamento..:"));
  EXPECT_EQ(row_of(m, 14), framed("    Diretorio Servidor.:"));
  EXPECT_EQ(row_of(m, 16), framed("    (P-Postgresql / M-MySql)....:"));
  EXPECT_EQ(row_of(m, 17), "|    LocalHost ou IP do Servidor.:" + blanks(46));  // the 120 blanks cover the edge
  EXPECT_EQ(row_of(m, 18), framed("    Usuario do B.D..............:"));
  EXPECT_EQ(row_of(m, 19), framed("    Senha do Usuario do B.D.....:"));
  EXPECT_EQ(row_of(m, 20), framed("    Banco de Dados (DataBase)...:"));
  EXPECT_EQ(row_of(m, 23), "+" + std::string(78, '-') + "+");

  auto attr = [&](int r, int c) { return m.at(r, c).attr & 0xFF; };
  struct Span {
    int row, col, width;
  };
  for (const Span& f : {Span{9, 33, 1}, Span{10, 33, 15}, Span{11, 33, 1}, Span{12, 33, 1}, Span{13, 33, 40},
                        Span{14, 26, 40}, Span{16, 35, 1}, Span{17, 35, 45}, Span{18, 35, 20}, Span{19, 35, 20},
                        Span{20, 35, 20}}) {
    SCOPED_TRACE(f.row);
    EXPECT_EQ(attr(f.row, f.col - 2), 0x1F);  // the label's colon
    EXPECT_EQ(attr(f.row, f.col - 1), 0x1F);
    for (int c = f.col; c < f.col + f.width; ++c) EXPECT_EQ(attr(f.row, c), 0x3F) << c;
    if (f.col + f.width < 79) {
      EXPECT_EQ(attr(f.row, f.col + f.width), 0x1F);
    }
  }
  EXPECT_EQ(attr(4, 5), 0x1F);
  EXPECT_EQ(attr(24, 18), 0x3F);
  EXPECT_EQ(row_of(m, 24, 18, 44), "ESC-Volta       Alt_F-Ajuda       F2-Tabelas");
  EXPECT_TRUE(m.cursor_visible());
  EXPECT_EQ(m.cursor_row(), 9);
  EXPECT_EQ(m.cursor_col(), 33);
}

TEST_F(Form, RootDirectoryIsShownAsTwoSeparators) {
  ASSERT_EQ(::chdir("/"), 0);
  press({key::Esc});
  EXPECT_FALSE(run());
  ASSERT_EQ(::chdir(dir.dir().c_str()), 0);
  EXPECT_EQ(G().WDIRETORIO, "//");
  ASSERT_FALSE(waits_at(9, 33).empty());
  EXPECT_EQ(row_of(*waits_at(9, 33).front(), 4, 5, 21), "Diretorio Local.: // ");
}

TEST_F(Form, LongLocalDirectoryCoversTheEditionTextUpToColumn79) {
  const auto deep = dir.dir() / std::string(30, 'a') / std::string(30, 'b');
  std::filesystem::create_directories(deep);
  ASSERT_EQ(::chdir(deep.c_str()), 0);
  press({key::Esc});
  EXPECT_FALSE(run());
  const std::string d = local_dir();
  ASSERT_EQ(::chdir(dir.dir().c_str()), 0);
  ASSERT_GT(d.size(), 57u);
  EXPECT_EQ(row_of(*waits_at(9, 33).front(), 4, 5, 75), ("Diretorio Local.: " + d).substr(0, 75));
}

TEST_F(Form, DbfEditionHasNoDatabaseRowsAndTheFifthPushedEnterEndsTheReading) {
  G().V_DBF_OU_BD = "D";
  press({std::string("s")});
  press({std::string("s")}, 10'000);
  EXPECT_TRUE(run());
  ASSERT_EQ(shown_with(24, kConfirm), 1);
  const ScreenModel* question = nullptr;
  for (const auto& m : s.backend.screens)
    if (row_of(m, 24).find(kConfirm) != std::string::npos) question = &m;
  EXPECT_EQ(row_of(*question, 4, 63, 15), "Versao para DBF");
  for (int r = 16; r <= 20; ++r) EXPECT_EQ(row_of(*question, r, 1, 78), blanks(78)) << r;
  EXPECT_EQ(row_of(*question, 14, 26, static_cast<int>(local_dir().size())), local_dir());
  EXPECT_EQ(read_plain(), "-SIVREF" + blanks(181) + list("S", "", "N", "", local_dir(), "N"));
  EXPECT_EQ(G().W_USER_ROOT_BD, blanks(20));  // the record's database values stay as they were
}

// Values the file could not give back as typed: refused with a message, the cursor kept in the field.
struct Refusal {
  const char* name;
  std::vector<K> keys;
  int row, col;
  std::string shown;  // the field's text after the refusal
  std::string message;
};

void PrintTo(const Refusal& r, std::ostream* os) { *os << r.name; }

class Refused : public Form, public ::testing::WithParamInterface<Refusal> {};

TEST_P(Refused, WithAMessageAndTheCursorKept) {
  const Refusal& c = GetParam();
  press(c.keys);
  press({std::string(" "),  // ends the message's wait
         key::Esc});
  EXPECT_FALSE(run());
  EXPECT_EQ(shown_with(24, c.message), 1);
  // The wait that read Esc: still in the field, with what was typed.
  const ScreenModel* last = nullptr;
  for (const auto& m : s.backend.screens)
    if (m.cursor_visible()) last = &m;
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(last->cursor_row(), c.row);
  EXPECT_EQ(row_of(*last, c.row, c.col, static_cast<int>(c.shown.size())), c.shown);
  EXPECT_EQ(row_of(*last, 24, 18, 44), "ESC-Volta       Alt_F-Ajuda       F2-Tabelas");
  EXPECT_FALSE(platform::fs::exists("sivre.ini"));
}

const std::vector<K> kToType(6, K{key::Enter});
std::vector<K> operator+(std::vector<K> a, const std::vector<K>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
const std::string k21(21, 'u');

INSTANTIATE_TEST_SUITE_P(
    Form, Refused,
    ::testing::Values(
        Refusal{"address_with_two_underscores", {key::Enter, std::string("a__b"), key::Enter}, 10, 33,
                "a__b" + blanks(11), kListMsg},
        Refusal{"drive_letter_underscore", {key::Enter, key::Enter, std::string("_")}, 11, 33, "_", kListMsg},
        Refusal{"share_ending_in_underscore_also_upward",
                {key::Enter, key::Enter, key::Enter, key::Enter, std::string("dados_"), key::Up}, 13, 33,
                "dados_" + blanks(34), kListMsg},
        Refusal{"server_directory", {key::Enter, key::Enter, key::Enter, key::Enter, key::Enter,
                                     std::string("/srv__x/"), key::PgDn}, 14, 26, "/srv__x/", kListMsg},
        Refusal{"user_longer_than_20", kToType + std::vector<K>{std::string("p"), key::Enter, k21, key::Enter},
                18, 35, k21 + blanks(12), "O Campo aceita no maximo 20 caracteres"},
        Refusal{"database_name_longer_than_20",
                kToType + std::vector<K>{std::string("m"), key::Enter, key::Enter, key::Enter, k21, key::PgDn}, 20,
                35, k21 + blanks(12), "O Campo aceita no maximo 20 caracteres"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Form, RefusedValueCanBeMendedInPlaceAndSaved) {
  press({key::Enter, std::string("a__b"), key::Enter, std::string(" "), key::Home, std::string("1.2.3.4"),
         key::Enter, key::PgDn, std::string("s")});
  EXPECT_TRUE(run());
  EXPECT_EQ(read_plain(), head_bd(" ", "", "", "", "") + list("E", "1.2.3.4", "N", "", "", "N"));
}

// The local directory is not typed, so nothing in the form could mend it: it is
// told at the opening, before anything of the form is drawn, and the form is left as by Esc.
TEST_F(Form, LocalDirectoryThatCannotBeOfferedIsToldBeforeTheFormIsDrawn) {
  struct Case {
    const char* name;
    const char* directory;
    bool removed;
    std::string message;
  };
  for (const Case& c : std::vector<Case>{
           {"two underscores", "inst__a", false, "Diretorio Local com \"__\" nao pode ser gravado"},
           {"removed meanwhile", "gone", true, "Nao foi possivel obter o nome do Diretorio Local"},
       }) {
    SCOPED_TRACE(c.name);
    s.backend.screens.clear();
    testing_support::fill_screen(s.console, '.');
    const auto before = s.console.save_all();
    const auto where = dir.dir() / c.directory;
    std::filesystem::create_directory(where);
    ASSERT_EQ(::chdir(where.c_str()), 0);
    if (c.removed) std::filesystem::remove(where);
    // A server road would copy the local directory into the server directory: it never starts.
    press({std::string(" "), std::string("s")});
    const bool written = run();
    const bool file = platform::fs::exists("sivre.ini");
    ASSERT_EQ(::chdir(dir.dir().c_str()), 0);
    EXPECT_FALSE(written);
    EXPECT_FALSE(file);
    EXPECT_EQ(s.keys.remaining(), 1u);  // the message took one key, the form none
    EXPECT_EQ(shown_with(24, c.message), 1);
    for (const auto& m : s.backend.screens) {
      EXPECT_EQ(row_of(m, 2, 24, 29), std::string(29, '.'));  // no title
      EXPECT_EQ(row_of(m, 9, 0, 80), std::string(80, '.'));  // no field
    }
    EXPECT_EQ(s.console.model().cells(), before.cells);
    EXPECT_EQ(G().WDIRETORIO, "");
    s.keys.discard_typed();
  }
}

// Esc ends a refusal's message and the reading with it, as Esc in the field does:
// the field gets back the value it had when it was entered, and nothing is written.
TEST_P(Refused, EscDuringTheMessageEndsTheReading) {
  const Refusal& c = GetParam();
  press(c.keys);
  press({key::Esc});  // no further key: the reader must not wait again
  EXPECT_FALSE(run());
  EXPECT_EQ(shown_with(24, c.message), 1);
  EXPECT_EQ(shown_with(24, kConfirm), 0);
  EXPECT_EQ(s.console.last_key(), key::Esc);
  EXPECT_EQ(s.keys.remaining(), 0u);
  EXPECT_FALSE(platform::fs::exists("sivre.ini"));
}

TEST_F(Form, EscEndsTheReadingAlsoAtTheSecondRefusal) {
  press({key::Enter, std::string("a__b"), key::Enter,  // refused
         std::string(" "),                             // the message ends, the cursor stays
         key::Enter,                                   // refused again
         key::Esc});
  EXPECT_FALSE(run());
  EXPECT_EQ(s.keys.remaining(), 0u);
  EXPECT_EQ(G().W_IP_SERVIDOR, blanks(15));  // the value from before the field was entered
  EXPECT_FALSE(platform::fs::exists("sivre.ini"));
}

}  // namespace
