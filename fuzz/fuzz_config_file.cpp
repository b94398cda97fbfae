// The configuration file: the scrambling routine, the reader on any file in
// both editions, and the writer's record read back.
//
// Input: the plain text of "sivre.ini" (what the reader sees once it has
// unscrambled the file). Split at line feeds it also gives the values of a
// record for the writer: database type, user, password, database name, host,
// then list values 4 to 10, then the three carried values.
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "build_settings.hpp"
#include "check.hpp"
#include "config/config_file.hpp"
#include "config/crypto.hpp"
#include "globals/globals.hpp"
#include "platform/base/text.hpp"
#include "platform/files/files.hpp"

using fuzz::shown;
using sivre::G;

namespace {

constexpr const char* kFile = "sivre.ini";
constexpr std::size_t kHead = 188;
constexpr std::array<std::size_t, 5> kHeadWidths = {1, 20, 20, 20, 120};

std::filesystem::path g_dir;

void remove_dir() {
  std::error_code ec;
  std::filesystem::current_path("/", ec);
  std::filesystem::remove_all(g_dir, ec);
}

// Every record field the file touches, head first, then the list in the file's order.
struct Record {
  std::array<std::string, 5> head;   // type, user, password, database, host
  std::array<std::string, 10> list;  // carried 1-3, directory, kind, server, letter, share, server dir, keep
  std::string tem;                   // W_TEM_ARQ_SIVRE_INI

  bool operator==(const Record&) const = default;
};

std::array<std::string*, 5> head_fields() {
  auto& g = G();
  return {&g.W_TIPO_BD, &g.W_USER_ROOT_BD, &g.W_SENHA_ROOT_BD, &g.W_DATABASE_BD, &g.W_IP_BANCO_DADOS};
}

std::array<std::string*, 10> list_fields() {
  auto& g = G();
  return {&g.W_VALOR_LEVADO_1,      &g.W_VALOR_LEVADO_2, &g.W_VALOR_LEVADO_3, &g.WDIRETORIO,
          &g.W_SERVIDOR_OU_ESTACAO, &g.W_IP_SERVIDOR,    &g.WLETRAMAPEAMENTO, &g.WCOMPARTILHAMENTO,
          &g.WDIR_SERVIDOR,         &g.WMANTERMAPEAMENTO};
}

Record load() {
  Record r;
  for (std::size_t i = 0; i < 5; ++i) r.head[i] = *head_fields()[i];
  for (std::size_t i = 0; i < 10; ++i) r.list[i] = *list_fields()[i];
  r.tem = G().W_TEM_ARQ_SIVRE_INI;
  return r;
}

void store(const Record& r) {
  for (std::size_t i = 0; i < 5; ++i) *head_fields()[i] = r.head[i];
  for (std::size_t i = 0; i < 10; ++i) *list_fields()[i] = r.list[i];
  G().W_TEM_ARQ_SIVRE_INI = r.tem;
}

// Values no reader would produce, so a field the read leaves alone shows.
Record sentinels() {
  Record r;
  for (std::size_t i = 0; i < 5; ++i) r.head[i] = "<head " + std::to_string(i) + ">";
  for (std::size_t i = 0; i < 10; ++i) r.list[i] = "<list " + std::to_string(i) + ">";
  r.tem = "<tem>";
  return r;
}

std::string describe(const Record& r) {
  std::string s;
  for (const auto& v : r.head) s += "  head " + shown(v) + "\n";
  for (const auto& v : r.list) s += "  list " + shown(v) + "\n";
  return s + "  tem " + shown(r.tem) + "\n";
}

std::string diff(const Record& got, const Record& want) {
  return "got:\n" + describe(got) + "expected:\n" + describe(want);
}

std::string part(const std::string& s, std::size_t from, std::size_t n) {
  return from < s.size() ? s.substr(from, n) : std::string();
}

// The reader as the file's layout describes it, written apart from the program's
// own: the tag's first match, the head at fixed places behind it, and the list
// cut at each "__" from position 189 of the whole text.
Record expected_read(const std::string& p, bool dbf, Record r) {
  const std::string tag = dbf ? "-SIVREF" : "-SIVRE=";
  const std::size_t at = p.find(tag);
  if (at != std::string::npos) {
    const std::string rest = p.substr(at + tag.size());
    std::size_t from = 0;
    for (std::size_t i = 0; i < 5; ++i) {
      r.head[i] = part(rest, from, kHeadWidths[i]);
      from += kHeadWidths[i];
    }
  } else {
    r.tem = "N";
    for (std::size_t i = 0; i < 5; ++i) r.head[i] = std::string(kHeadWidths[i], ' ');
  }
  const std::string list = part(p, kHead, std::string::npos);
  std::size_t pos = 0;
  for (std::size_t i = 0; i < 10; ++i) {
    const std::size_t sep = list.find("__", pos);
    if (sep == std::string::npos) break;
    r.list[i] = list.substr(pos, sep - pos);
    pos = sep + 2;
  }
  return r;
}

void write_file(const std::string& bytes) {
  FUZZ_CHECK(platform::fs::write_whole(kFile, bytes), "cannot write the test file");
}

// 1. The scrambling routine is its own inverse, keeps the length and needs two key bytes.
void check_scrambling(const std::string& input) {
  const std::size_t split = input.empty() ? 0 : static_cast<unsigned char>(input[0]) % 24;
  const std::string key = part(input, 0, split);
  const std::string text = part(input, split, std::string::npos);
  for (const std::string& k : {key, std::string(settings::CHAVE_CRIPTOGRAFIA)}) {
    const std::string once = sivre::CRIPTOGRAFAR(text, k);
    if (k.size() < 2) {
      FUZZ_CHECK(once.empty(), "key " + shown(k) + " gave " + shown(once));
      continue;
    }
    FUZZ_CHECK(once.size() == text.size(), "length " + std::to_string(once.size()) + " for " + shown(text));
    const std::string twice = sivre::CRIPTOGRAFAR(once, k);
    FUZZ_CHECK(twice == text, "key " + shown(k) + " text " + shown(text) + " came back as " + shown(twice));
  }
}

// 2. The reader on any file, in both editions: what the layout says, and fields it
// does not reach keep their values.
void check_reader(const std::string& plain) {
  write_file(sivre::CRIPTOGRAFAR(plain, settings::CHAVE_CRIPTOGRAFIA));
  for (const bool dbf : {false, true}) {
    sivre::reset_globals();
    G().V_DBF_OU_BD = dbf ? "D" : "B";
    const Record before = sentinels();
    store(before);
    sivre::BUSCA_DADOS_SIVRED();
    const Record got = load();
    const Record want = expected_read(plain, dbf, before);
    FUZZ_CHECK(got == want, std::string("edition ") + (dbf ? "D" : "B") + ", plain text " + shown(plain) + "\n" +
                                diff(got, want));
  }
}

std::vector<std::string> split_lines(const std::string& s) {
  std::vector<std::string> out;
  std::size_t from = 0;
  for (;;) {
    const std::size_t nl = s.find('\n', from);
    out.push_back(s.substr(from, nl == std::string::npos ? std::string::npos : nl - from));
    if (nl == std::string::npos) break;
    from = nl + 1;
  }
  return out;
}

// 3. A record whose values the form's checks accept is read back as written:
// head values trimmed and blank-filled to their widths (blanks only in the DBF
// edition), list values as written, the four trimmed ones trimmed, the carried ones empty.
void check_round_trip(const std::string& input) {
  const std::vector<std::string> lines = split_lines(input);
  auto line = [&](std::size_t i) { return i < lines.size() ? lines[i] : std::string(); };

  const bool dbf = !input.empty() && (static_cast<unsigned char>(input.back()) & 1);
  sivre::reset_globals();
  G().V_DBF_OU_BD = dbf ? "D" : "B";

  // List values 4, 6, 8 and 9 are trimmed before they are written.
  constexpr std::array<bool, 10> trimmed = {false, false, false, true, false, true, false, true, true, false};
  // Head values stay as given even when too long: the writer must cut them, not shift the list.
  Record given;
  std::array<bool, 5> head_fits{};
  for (std::size_t i = 0; i < 5; ++i) {
    given.head[i] = line(i);
    head_fits[i] = sivre::fits_in_head(given.head[i], kHeadWidths[i]);
  }
  for (std::size_t i = 0; i < 10; ++i) {
    // The carried values come last in the input; the writer must write them empty.
    given.list[i] = i < 3 ? line(12 + i) : line(5 + i - 3);
    const std::string written = trimmed[i] ? platform::trim_blanks(given.list[i]) : given.list[i];
    if (i >= 3 && !sivre::fits_in_list(written)) given.list[i].clear();
  }
  given.tem = "<tem>";
  store(given);

  FUZZ_CHECK(sivre::write_config_file(), "the writer failed");
  const Record after_write = load();
  const std::string text = sivre::config_file_text();
  FUZZ_CHECK(load() == after_write, "building the text twice changed the record\n" + diff(load(), after_write));
  const std::string file = platform::fs::read_whole(kFile);
  FUZZ_CHECK(sivre::CRIPTOGRAFAR(file, settings::CHAVE_CRIPTOGRAFIA) == text,
             "the file is not the scrambled text " + shown(text));

  Record want = given;
  for (std::size_t i = 0; i < 10; ++i) {
    if (i < 3) want.list[i].clear();
    else if (trimmed[i]) want.list[i] = platform::trim_blanks(want.list[i]);
  }
  for (std::size_t i = 0; i < 5; ++i) {
    if (dbf) {
      want.head[i] = std::string(kHeadWidths[i], ' ');
    } else {
      want.head[i] = platform::trim_blanks(want.head[i]);
      want.head[i].resize(kHeadWidths[i], ' ');
    }
  }

  std::size_t list_length = 0;
  for (std::size_t i = 3; i < 10; ++i) list_length += want.list[i].size();
  FUZZ_CHECK(text.size() == kHead + list_length + 20, "text of " + std::to_string(text.size()) + " bytes: " + shown(text));
  FUZZ_CHECK(text.compare(0, 7, dbf ? "-SIVREF" : "-SIVRE=") == 0, "no tag in front: " + shown(text));
  FUZZ_CHECK(text.compare(kHead, 6, "______") == 0, "carried values not written empty: " + shown(text));

  // The record holds the trimmed values as the file holds them; the head stays as given.
  Record held = given;
  for (std::size_t i = 3; i < 10; ++i) held.list[i] = want.list[i];
  FUZZ_CHECK(after_write == held, "the writer left the record as\n" + diff(after_write, held));

  store(sentinels());
  sivre::BUSCA_DADOS_SIVRED();
  Record got = load();
  want.tem = "<tem>";  // the tag is there, so the flag is left alone
  FUZZ_CHECK(got == want, std::string("edition ") + (dbf ? "D" : "B") + ", text " + shown(text) + "\n" + diff(got, want));
  // In the user's terms: a head value the check accepts comes back as typed, but for the blanks around it.
  for (std::size_t i = 0; i < 5 && !dbf; ++i) {
    if (head_fits[i])
      FUZZ_CHECK(platform::trim_blanks(got.head[i]) == platform::trim_blanks(given.head[i]),
                 "head value " + shown(given.head[i]) + " came back as " + shown(got.head[i]));
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Files go to a directory of this process's own, in memory where there is one:
  // the writer flushes every file to disk.
  const char* bases[] = {"/dev/shm", std::getenv("TMPDIR"), "/tmp"};
  for (const char* base : bases) {
    if (!base || access(base, W_OK) != 0) continue;
    std::string tmpl = std::string(base) + "/sivre-fuzz-XXXXXX";
    if (mkdtemp(tmpl.data())) {
      g_dir = tmpl;
      break;
    }
  }
  if (g_dir.empty() || chdir(g_dir.c_str()) != 0) {
    std::perror("sivre fuzz: no temporary directory");
    std::abort();
  }
  std::atexit(remove_dir);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  check_scrambling(input);
  check_reader(input);
  check_round_trip(input);
  return 0;
}
