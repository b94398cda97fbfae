/*
 * Tests the configuration file behind the global record. config_file_text() lays out a
 * 188-character head (a seven-character tag, a one-character database type, then user, password
 * and database in 20 characters each and the host in 120), followed by ten list values each closed
 * by two underscores. write_config_file() stores that text scrambled by CRIPTOGRAFAR as sivre.ini,
 * and BUSCA_DADOS_SIVRED() reads it back into the record, leaving W_TEM_ARQ_SIVRE_INI at "S" only
 * when its edition's tag was found. Every test works on G(), which is reset before and after each
 * one.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "build_settings.hpp"
#include "config/config_file.hpp"
#include "config/config_fixture.hpp"
#include "config/crypto.hpp"
#include "globals/globals.hpp"
#include "platform/files/files.hpp"
#include "support/temp_dir.hpp"

using config_test::blanks;
using config_test::head_bd;
using config_test::read_plain;
using config_test::write_plain;
using sivre::G;

namespace {

class ConfigFile : public ::testing::Test {
 protected:
  void SetUp() override {
    sivre::reset_globals();
    // Edition "B" writes the tag "-SIVRE=" with the database head, while edition "D" writes
    // "-SIVREF" followed by 181 blanks, as the DBF test below shows.
    G().V_DBF_OU_BD = "B";
  }
  void TearDown() override { sivre::reset_globals(); }

  // The ten list fields in the file's order.
  static std::vector<std::string> list_fields() {
    // The first three are the carried values, which the writer writes empty, so round trips expect
    // "" in those places.
    const auto& g = G();
    return {g.W_VALOR_LEVADO_1,      g.W_VALOR_LEVADO_2, g.W_VALOR_LEVADO_3, g.WDIRETORIO,
            g.W_SERVIDOR_OU_ESTACAO, g.W_IP_SERVIDOR,    g.WLETRAMAPEAMENTO, g.WCOMPARTILHAMENTO,
            g.WDIR_SERVIDOR,         g.WMANTERMAPEAMENTO};
  }
  static void set_list_fields(const std::string& v) {
    auto& g = G();
    for (std::string* f : {&g.W_VALOR_LEVADO_1, &g.W_VALOR_LEVADO_2, &g.W_VALOR_LEVADO_3, &g.WDIRETORIO,
                           &g.W_SERVIDOR_OU_ESTACAO, &g.W_IP_SERVIDOR, &g.WLETRAMAPEAMENTO, &g.WCOMPARTILHAMENTO,
                           &g.WDIR_SERVIDOR, &g.WMANTERMAPEAMENTO})
      *f = v;
  }
  // Values with blanks around them: the writer trims the head values and four list fields, so user
  // "  postgres   " goes out as "postgres" and 12 blanks, while the mapping letter " " is written
  // as one blank.
  static void fill_record() {
    auto& g = G();
    g.W_TIPO_BD = "P";
    g.W_USER_ROOT_BD = "  postgres   ";
    g.W_SENHA_ROOT_BD = std::string(settings::SENHA_PADRAO_BD) + blanks(14);
    g.W_DATABASE_BD = "sivre" + blanks(28);
    g.W_IP_BANCO_DADOS = " db.example.net" + blanks(105);
    g.WDIRETORIO = " /opt/app/  ";
    g.W_SERVIDOR_OU_ESTACAO = "E";
    g.W_IP_SERVIDOR = "10.0.0.7       ";
    g.WLETRAMAPEAMENTO = " ";
    g.WCOMPARTILHAMENTO = "  sivre share" + blanks(27);
    g.WDIR_SERVIDOR = "/srv/sivre/" + blanks(29);
    g.WMANTERMAPEAMENTO = "N";
  }

  testing_support::TempDir dir;
};

TEST_F(ConfigFile, TextOfAKnownRecordCharacterByCharacter) {
  fill_record();
  G().W_VALOR_LEVADO_1 = "carried";  // the writer writes the carried values empty all the same
  const std::string text = sivre::config_file_text();

  const std::string expected =
      head_bd("P", "postgres", std::string(settings::SENHA_PADRAO_BD), "sivre", "db.example.net") +
      "______/opt/app/__E__10.0.0.7__ __sivre share__/srv/sivre/__N__";
  EXPECT_EQ(text, expected);
  // 188 for the head, then each value with its two underscores: 6 for the three empty carried
  // values, 11 for "/opt/app/", then 3, 10, 3, 13, 13 and 3, which makes 253.
  ASSERT_EQ(text.size(), 188u + 6 + 11 + 3 + 10 + 3 + 13 + 13 + 3);
  EXPECT_EQ(text.substr(0, 7), "-SIVRE=");
  EXPECT_EQ(text.substr(8, 20), "postgres" + blanks(12));
  EXPECT_EQ(text.substr(68, 120), "db.example.net" + blanks(106));
  EXPECT_EQ(text.substr(188, 6), "______");  // characters 189 to 194

  // The record holds the four trimmed values as the file does; the others unchanged.
  EXPECT_EQ(G().WDIRETORIO, "/opt/app/");
  EXPECT_EQ(G().W_IP_SERVIDOR, "10.0.0.7");
  EXPECT_EQ(G().WCOMPARTILHAMENTO, "sivre share");
  EXPECT_EQ(G().WDIR_SERVIDOR, "/srv/sivre/");
  EXPECT_EQ(G().WLETRAMAPEAMENTO, " ");
  EXPECT_EQ(G().W_USER_ROOT_BD, "  postgres   ");
}

TEST_F(ConfigFile, TheFileIsTheScrambledTextAndNothingElse) {
  fill_record();
  ASSERT_TRUE(sivre::write_config_file());
  // Filled again so that the text compared comes from the same record that was written, because
  // the write trimmed four of its fields.
  fill_record();
  const std::string text = sivre::config_file_text();
  const std::string bytes = platform::fs::read_whole("sivre.ini");
  EXPECT_EQ(bytes, sivre::CRIPTOGRAFAR(text, settings::CHAVE_CRIPTOGRAFIA));
  EXPECT_EQ(bytes.size(), text.size());
}

TEST_F(ConfigFile, DbfEditionWritesItsTagAndABlankHeadAndLeavesTheDatabaseValues) {
  G().V_DBF_OU_BD = "D";
  fill_record();
  const std::string text = sivre::config_file_text();
  // Under "D" the head is the tag and 181 blanks, 188 characters in all, whatever the head values
  // hold; the list is the same as under "B".
  EXPECT_EQ(text, "-SIVREF" + blanks(181) + "______/opt/app/__E__10.0.0.7__ __sivre share__/srv/sivre/__N__");
  EXPECT_EQ(G().W_USER_ROOT_BD, "  postgres   ");
}

TEST_F(ConfigFile, AnEmptyValueIsNothingFollowedByTheSeparator) {
  G().W_TIPO_BD = "";
  const std::string text = sivre::config_file_text();
  // After reset_globals() every list field is empty, so the list is ten bare separators, which is
  // 20 underscores.
  EXPECT_EQ(text, head_bd("", "", "", "", "") + std::string(20, '_'));
}

// A value too long for the head is cut to its field, so the list still starts at 189.
TEST_F(ConfigFile, AHeadValueLongerThanItsFieldIsCut) {
  fill_record();
  // The 33 'u' between blanks trim to 33 and are cut to the first 20, the 130-character host is
  // cut to 120, and "PM" is cut to "P".
  G().W_USER_ROOT_BD = "  " + std::string(33, 'u') + " ";
  G().W_IP_BANCO_DADOS = std::string(130, 'h');
  G().W_TIPO_BD = "PM";
  const std::string text = sivre::config_file_text();
  EXPECT_EQ(text.substr(0, 188), head_bd("P", std::string(20, 'u'), std::string(settings::SENHA_PADRAO_BD), "sivre",
                                         std::string(120, 'h')));
  EXPECT_EQ(text.substr(188, 6), "______");
}

TEST_F(ConfigFile, WhatTheFileCanGiveBack) {
  struct Case {
    std::string value;
    bool fits;
  };
  // A list value fits unless it has two underscores in a row or ends in one: "end_" would be
  // written as "end___", which reads back as "end" with "_" opening the next value, as the reader
  // case "a___b__" shows.
  for (const Case& c : std::vector<Case>{{"", true},
                                        {"/opt/app/", true},
                                        {"a_b", true},
                                        {"_lead", true},
                                        {"a__b", false},
                                        {"__", false},
                                        {"end_", false},
                                        {"_", false},
                                        {"x ___ y", false}}) {
    EXPECT_EQ(sivre::fits_in_list(c.value), c.fits) << c.value;
  }
  // A head value fits when, once trimmed, it is no longer than its field: 33 blanks trim to
  // nothing, while "a", 19 blanks and "b" keep all 21 characters.
  EXPECT_TRUE(sivre::fits_in_head(std::string(20, 'u'), 20));
  EXPECT_TRUE(sivre::fits_in_head("  " + std::string(20, 'u') + blanks(11), 20));  // trimmed as written
  EXPECT_TRUE(sivre::fits_in_head(blanks(33), 20));
  EXPECT_FALSE(sivre::fits_in_head(std::string(21, 'u'), 20));
  EXPECT_FALSE(sivre::fits_in_head("a" + blanks(19) + "b", 20));
}

TEST_F(ConfigFile, RoundTripGivesTheListExactlyAndTheHeadBlankFilled) {
  for (const std::string edition : {"B", "D"}) {
    SCOPED_TRACE(edition);
    G().V_DBF_OU_BD = edition;
    fill_record();
    ASSERT_TRUE(sivre::write_config_file());
    const auto written = list_fields();

    set_list_fields("stale");
    // Stale values in every field, so any field the reader leaves alone would show here.
    G().W_TIPO_BD = G().W_USER_ROOT_BD = G().W_SENHA_ROOT_BD = G().W_DATABASE_BD = G().W_IP_BANCO_DADOS = "stale";
    G().W_TEM_ARQ_SIVRE_INI = "S";
    sivre::BUSCA_DADOS_SIVRED();

    EXPECT_EQ(G().W_TEM_ARQ_SIVRE_INI, "S");
    std::vector<std::string> expected = written;
    expected[0] = expected[1] = expected[2] = "";
    EXPECT_EQ(list_fields(), expected);
    if (edition == "B") {
      EXPECT_EQ(G().W_TIPO_BD, "P");
      // Head values come back blank-padded to their widths, so "sivre", written from "sivre" and
      // 28 blanks, returns as "sivre" and 15 blanks.
      EXPECT_EQ(G().W_USER_ROOT_BD, "postgres" + blanks(12));
      EXPECT_EQ(G().W_SENHA_ROOT_BD, std::string(settings::SENHA_PADRAO_BD) + blanks(14));
      EXPECT_EQ(G().W_DATABASE_BD, "sivre" + blanks(15));
      EXPECT_EQ(G().W_IP_BANCO_DADOS, "db.example.net" + blanks(106));
    } else {
      EXPECT_EQ(G().W_TIPO_BD, " ");
      EXPECT_EQ(G().W_USER_ROOT_BD, blanks(20));
      EXPECT_EQ(G().W_IP_BANCO_DADOS, blanks(120));
    }
  }
}

struct ReaderCase {
  const char* name;
  std::string edition;
  std::string plain;
  bool tag_found;
  // Expected head values when the tag is found.
  std::string type, user, password, database, host;
  // Expected list fields; "old" marks a field that keeps its value.
  std::vector<std::string> list;
};

const std::string kOld = "old";
const std::vector<std::string> kAllOld(10, kOld);

// Fills the list past the given values with kOld: {"a", "b"} becomes a, b and eight "old".
std::vector<std::string> with_first(std::vector<std::string> first) {
  first.resize(10, kOld);
  return first;
}

TEST_F(ConfigFile, ReaderEdgeCases) {
  const std::string head = head_bd("M", "root", "pw", "base", "host");
  const std::string list10 = "c1__c2__c3__/d/__S__1.2.3.4__X__share__/srv/__S__";
  const std::vector<std::string> ten = {"c1", "c2", "c3", "/d/", "S", "1.2.3.4", "X", "share", "/srv/", "S"};

  // "-SIVRE=Pusr" has 11 characters, so the type is "P", the user is the unpadded "usr" and the
  // other head values are empty. With 188 dots before "v1__v2__-SIVRE=", the tag is found last,
  // the head behind it is empty, and the list from position 188 still gives v1 and v2. Without the
  // tag the list is read all the same, as "a" in the lower-case case shows.
  const std::vector<ReaderCase> cases = {
      {"full text", "B", head + list10, true, "M", "root" + blanks(16), "pw" + blanks(18), "base" + blanks(16),
       "host" + blanks(116), ten},
      {"exactly 188 characters: no list", "B", head, true, "M", "root" + blanks(16), "pw" + blanks(18),
       "base" + blanks(16), "host" + blanks(116), kAllOld},
      {"shorter than the head: values cut where the text ends", "B", "-SIVRE=Pusr", true, "P", "usr", "", "", "",
       kAllOld},
      {"fewer than ten separators: text after the last is dropped", "B", head + "a__b__rest", true, "M",
       "root" + blanks(16), "pw" + blanks(18), "base" + blanks(16), "host" + blanks(116), with_first({"a", "b"})},
      {"more than ten values: the first ten", "B", head + list10 + "v11__v12__", true, "M", "root" + blanks(16),
       "pw" + blanks(18), "base" + blanks(16), "host" + blanks(116), ten},
      {"four underscores: an empty value between two separators", "B", head + "a____b__", true, "M",
       "root" + blanks(16), "pw" + blanks(18), "base" + blanks(16), "host" + blanks(116), with_first({"a", "", "b"})},
      {"a value ending in an underscore", "B", head + "a___b__", true, "M", "root" + blanks(16), "pw" + blanks(18),
       "base" + blanks(16), "host" + blanks(116), with_first({"a", "_b"})},
      {"the list runs to the tenth separator without room to spare", "B", head + std::string(20, '_'), true, "M",
       "root" + blanks(16), "pw" + blanks(18), "base" + blanks(16), "host" + blanks(116),
       std::vector<std::string>(10, "")},
      // The head comes from behind the tag, the list still from 189 of the whole text:
      // here the last two blanks of the host field open the first value.
      {"tag after position 1", "B", "XY" + head + "v1__v2__", true, "M", "root" + blanks(16), "pw" + blanks(18),
       "base" + blanks(16), "host" + blanks(116), with_first({"  v1", "v2"})},
      {"tag as the last seven characters", "B", std::string(188, '.') + "v1__v2__-SIVRE=", true, "", "", "", "", "",
       with_first({"v1", "v2"})},
      {"tag in other case is no tag", "B", "-sivre=" + head.substr(7) + "a__", false, "", "", "", "", "",
       with_first({"a"})},
      {"other edition read in B", "B", "-SIVREF" + blanks(181) + list10, false, "", "", "", "", "", ten},
      {"other edition read in D", "D", head + list10, false, "", "", "", "", "", ten},
      {"own tag in D", "D", "-SIVREF" + blanks(181) + "a__", true, " ", blanks(20), blanks(20), blanks(20), blanks(120),
       with_first({"a"})},
      {"empty file", "B", "", false, "", "", "", "", "", kAllOld},
  };

  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Reset for each case, since all cases share one fixture and a case can leave the head or the
    // list set.
    sivre::reset_globals();
    G().V_DBF_OU_BD = c.edition;
    G().W_TEM_ARQ_SIVRE_INI = "S";
    set_list_fields(kOld);
    write_plain(c.plain);

    sivre::BUSCA_DADOS_SIVRED();

    EXPECT_EQ(list_fields(), c.list);
    // When the edition's tag is missing, the flag becomes "N" and each head field is blanks of its
    // own width: 1, 20, 20, 20 and 120.
    if (c.tag_found) {
      EXPECT_EQ(G().W_TEM_ARQ_SIVRE_INI, "S");
      EXPECT_EQ(G().W_TIPO_BD, c.type);
      EXPECT_EQ(G().W_USER_ROOT_BD, c.user);
      EXPECT_EQ(G().W_SENHA_ROOT_BD, c.password);
      EXPECT_EQ(G().W_DATABASE_BD, c.database);
      EXPECT_EQ(G().W_IP_BANCO_DADOS, c.host);
    } else {
      EXPECT_EQ(G().W_TEM_ARQ_SIVRE_INI, "N");
      EXPECT_EQ(G().W_TIPO_BD, " ");
      EXPECT_EQ(G().W_USER_ROOT_BD, blanks(20));
      EXPECT_EQ(G().W_SENHA_ROOT_BD, blanks(20));
      EXPECT_EQ(G().W_DATABASE_BD, blanks(20));
      EXPECT_EQ(G().W_IP_BANCO_DADOS, blanks(120));
    }
  }
}

TEST_F(ConfigFile, AMissingFileReadsAsNoTag) {
  G().W_TEM_ARQ_SIVRE_INI = "S";
  set_list_fields(kOld);
  // Without a file the reader acts as for a text with no tag, and the list fields keep their
  // values.
  sivre::BUSCA_DADOS_SIVRED();
  EXPECT_EQ(G().W_TEM_ARQ_SIVRE_INI, "N");
  EXPECT_EQ(G().W_IP_BANCO_DADOS, blanks(120));
  EXPECT_EQ(list_fields(), kAllOld);
}

TEST_F(ConfigFile, ZeroLineBreakAndByte26SurviveWriteAndRead) {
  fill_record();
  // Bytes 0, 26, CR and LF inside values, both in the list and in the head; the four-byte head
  // user comes back padded to 20.
  const std::string odd("a\0b\x1a\r\nc\x1a", 8);
  G().WCOMPARTILHAMENTO = odd;
  G().W_IP_SERVIDOR = std::string("\n\0", 2);
  G().W_USER_ROOT_BD = std::string("\x1a\0u\r", 4);
  ASSERT_TRUE(sivre::write_config_file());
  set_list_fields(kOld);
  sivre::BUSCA_DADOS_SIVRED();
  EXPECT_EQ(G().WCOMPARTILHAMENTO, odd);
  EXPECT_EQ(G().W_IP_SERVIDOR, std::string("\n\0", 2));
  EXPECT_EQ(G().W_USER_ROOT_BD, std::string("\x1a\0u\r", 4) + blanks(16));
  EXPECT_EQ(G().WDIRETORIO, "/opt/app/");
}

// A file whose very last byte is 26 keeps it: the final separator depends on it.
TEST_F(ConfigFile, AByte26AtTheEndOfTheFileIsPartOfTheText) {
  // What zeros scramble to gives, position by position, the byte a plain '_' is XORed with. The
  // search wants the first length n from 196 on whose final '_' comes out as byte 26, which the
  // assertion below checks.
  const std::string stream = sivre::CRIPTOGRAFAR(std::string(8000, '\0'), settings::CHAVE_CRIPTOGRAFIA);
  std::size_t n = 188 + 8;
  while (n <= stream.size() && static_cast<unsigned char>(stream[n - 1]) != ('_' ^ 0x1a)) ++n;
  ASSERT_LE(n, stream.size()) << "no position gives a final byte 26 under this key";

  // The head, "v1__", n - 194 'x' and the closing "__": for n = 196 that is the head plus
  // "v1__xx__", exactly n characters.
  const std::string plain = head_bd("P", "", "", "", "") + "v1__" + std::string(n - 188 - 6, 'x') + "__";
  ASSERT_EQ(plain.size(), n);
  write_plain(plain);
  const std::string bytes = platform::fs::read_whole("sivre.ini");
  ASSERT_EQ(bytes.back(), '\x1a');

  set_list_fields(kOld);
  sivre::BUSCA_DADOS_SIVRED();
  EXPECT_EQ(G().W_VALOR_LEVADO_1, "v1");
  EXPECT_EQ(G().W_VALOR_LEVADO_2, std::string(n - 188 - 6, 'x'));
}

// A failed write leaves an existing file whole rather than deleting it first.
TEST_F(ConfigFile, AFailedWriteKeepsTheOldFile) {
  // Skipped where no directory can be made read-only; the file is written first and the directory
  // made read-only after, so the later write has to fail.
  testing_support::SmallDisk ro(dir.dir() / "ro");
  if (!ro.can_be_read_only()) GTEST_SKIP() << "no read-only directory can be had here";
  std::filesystem::current_path(ro.path());
  write_plain(head_bd("M", "old", "", "", "") + std::string(20, '_'));
  const std::string before = platform::fs::read_whole("sivre.ini");
  ASSERT_TRUE(ro.make_read_only());
  fill_record();
  EXPECT_FALSE(sivre::write_config_file());
  EXPECT_EQ(platform::fs::read_whole("sivre.ini"), before);
}

TEST_F(ConfigFile, AWriteReplacesAnExistingFile) {
  write_plain(std::string(400, 'z'));
  fill_record();
  ASSERT_TRUE(sivre::write_config_file());
  fill_record();
  EXPECT_EQ(read_plain(), sivre::config_file_text());
  // Nothing else is left in the directory.
  int entries = 0;
  // One entry only, so the write leaves nothing beside the file.
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.dir())) ++entries;
  EXPECT_EQ(entries, 1);
}

}  // namespace
