/*
 * Tests how a version package is installed. OBTER_CAMPOS_SIVREATUAL splits a description into four
 * names, TRAVAR_ARQ_USUARIO_ESTACOES shows its message and agrees, and FAZ_ATUALIZACAO_DE_VERSAO
 * runs the whole install. That install shows its first message, takes the station lock and reads
 * the description file. It then checks the archive, deletes the old updater, unpacks the archive
 * and runs the new updater with the access token. It deletes the four package files only when the
 * updater signals success. Rig records each message box and checks that the screen and colour are
 * put back, the shell stub imitates the outside programs, and a last test uses a real shell, unzip
 * and a hand-built zip archive.
 */
#include "update/version_package.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <stdexcept>

#include "build_settings.hpp"
#include "globals/globals.hpp"
#include "platform/process/shell.hpp"
#include "support/file_fixtures.hpp"
#include "support/temp_dir.hpp"
#include "support/test_console.hpp"

namespace fs = std::filesystem;
using sivre::G;
using testing_support::TestConsole;

namespace {

// The texts of the message boxes in the order the routine shows them; kDescription names the
// package's description file and kMarker the marker file an updater may remove.
const std::string kFirst = "em atulinux/atuliza.exe se atualizar ok, apagar ferase(\"sivreatual.ini\")";
const std::string kLock = "travar arquivo de usuarios e estacoes";
const std::string kRead = "obter do arquivo criptografado w_ve79790_dos w_ver79790_svr w_atualiza_exe";  // its last blank does not show
const std::string kDescription = "sivretual.ini";
const std::string kMarker = "sivreatual.ini";

// The token the updater receives as its only argument.
std::string token() { return std::string(settings::CHAVE_ACESSO_ATULINUX); }

using testing_support::TempDir;
using testing_support::present;
using testing_support::read_file;
using testing_support::write_file;

// Every file of the current directory with its content.
std::map<std::string, std::string> directory() {
  // Each entry maps a file name to its content, so two calls can be compared to show that nothing
  // was created, changed or deleted.
  std::map<std::string, std::string> out;
  for (const auto& e : fs::directory_iterator(".")) out[e.path().filename().string()] = read_file(e.path().string());
  return out;
}

// A console in a fresh directory, Linux flag on, that notes the text of every
// message box it waits on and dismisses each with Enter.
struct Rig {
  // Twelve Enters are queued to dismiss the boxes. The screen is filled with one letter per row in
  // one colour, then the colour is switched, so expect_screen_as_before can tell whether both
  // cells and colour were restored.
  explicit Rig(platform::ShellRunner* shell = nullptr) : t(shell) {
    G().VLINUX = true;
    t.keys.on_wait = [this] { boxes.push_back(t.box_text()); };
    for (int i = 0; i < 12; ++i) t.keys.type(platform::key::Enter);
    t.console.set_colour("gr/b");
    for (int r = 0; r < 25; ++r) t.console.write_at(r, 0, std::string(80, static_cast<char>('A' + r)));
    t.console.set_colour("w+/g,r/w");
    screen = t.console.model().cells();
    colours = t.console.colour();
  }
  // Passing null puts the default station lock back for the next test.
  ~Rig() { sivre::install_station_lock(nullptr); }

  void expect_screen_as_before() {
    EXPECT_TRUE(t.console.model().cells() == screen) << "the screen was not put back";
    EXPECT_EQ(t.console.colour(), colours);
  }

  TempDir dir;
  TestConsole t;
  std::vector<std::string> boxes;
  std::vector<platform::Cell> screen;
  std::string colours;
};

// The four files of a package and its description.
void put_package(const std::string& description = "pacote.zip//ver0101.svr//atu.exe//sivre.ver") {
  write_file(kDescription, description);
  write_file("pacote.zip", "zip");
  write_file("ver0101.svr", "svr");
  write_file("atu.exe", "exe");
  write_file("sivre.ver", "ver");
}
const char* const kFour[] = {"pacote.zip", "ver0101.svr", "atu.exe", "sivre.ver"};

// The text is split at each "//"; the result is true only when at least four names were found, and
// any names past the fourth are dropped.
TEST(ObterCamposSivreatual, SplitsAtDoubleSlashesIntoFourNames) {
  struct Case {
    std::string text;
    std::string n1, n2, n3, n4;
    bool ok;
  } cases[] = {
      {"a.zip//b.svr//c.exe//d.ver", "a.zip", "b.svr", "c.exe", "d.ver", true},
      {"a.zip//b.svr", "a.zip", "b.svr", "", "", false},
      {"", "", "", "", "", false},
      {"//////", "", "", "", "", true},                      // four empty names
      {"a////c//d", "a", "", "c", "d", true},                // two separators in a row: an empty name
      {"///", "", "/", "", "", false},                       // the third slash begins the second name
      {"a/b//c d// e //f", "a/b", "c d", " e ", "f", true},  // one slash and blanks are ordinary characters
      {"a//b//c//d//", "a", "b", "c", "d", true},            // a trailing separator changes nothing
      {"a//b//c//d//e.txt//f", "a", "b", "c", "d", true},    // a fifth name and beyond are dropped
      {"a//b//c//d.ver\n", "a", "b", "c", "d.ver\n", true},  // the line break belongs to the last name
      {"a.zip\r\n//b", "a.zip\r\n", "b", "", "", false},
  };
  for (const auto& c : cases) {
    // Each output is preset to "x", so the expectations also show that all four outputs are
    // emptied first.
    std::string n1 = "x", n2 = "x", n3 = "x", n4 = "x";  // emptied before the split
    EXPECT_EQ(sivre::OBTER_CAMPOS_SIVREATUAL(c.text, n1, n2, n3, n4), c.ok) << c.text;
    EXPECT_EQ(n1, c.n1) << c.text;
    EXPECT_EQ(n2, c.n2) << c.text;
    EXPECT_EQ(n3, c.n3) << c.text;
    EXPECT_EQ(n4, c.n4) << c.text;
  }
}

TEST(TravarArqUsuarioEstacoes, ShowsItsMessageAndAgrees) {
  Rig rig;
  // The default lock shows kLock, waits for Enter and returns true.
  EXPECT_TRUE(sivre::TRAVAR_ARQ_USUARIO_ESTACOES());
  EXPECT_EQ(rig.boxes, std::vector<std::string>{kLock});
  rig.expect_screen_as_before();
}

// Without a description file nothing past the first message happens: no command runs, and the
// archive, updater and marker are untouched.
TEST(FazAtualizacaoDeVersao, WithoutADescriptionShowsOnlyTheFirstMessageAndTouchesNothing) {
  Rig rig;
  write_file("pacote.zip", "zip");
  write_file("atulinux", "old");
  write_file(kMarker, "");
  const auto before = directory();
  sivre::FAZ_ATUALIZACAO_DE_VERSAO();
  EXPECT_EQ(rig.boxes, std::vector<std::string>{kFirst});
  EXPECT_TRUE(rig.t.shell.commands.empty());
  EXPECT_EQ(directory(), before);
  rig.expect_screen_as_before();
}

// Each case stops at a different point: the lock refused, fewer than four names, or an archive
// that is missing or has an empty name. No command runs and no file changes.
TEST(FazAtualizacaoDeVersao, StopsBeforeTheRunAndKeepsEveryFileOfThePackage) {
  struct Case {
    const char* what;
    bool lock;
    std::string description;
    std::vector<std::string> boxes;
  } cases[] = {
      {"lock refused", false, "pacote.zip//ver0101.svr//atu.exe//sivre.ver", {kFirst}},
      {"two names", true, "pacote.zip//ver0101.svr", {kFirst, kLock, kRead}},
      {"empty description", true, "", {kFirst, kLock, kRead}},
      {"archive missing", true, "falta.zip//ver0101.svr//atu.exe//sivre.ver",
       {kFirst, kLock, kRead, "Nao Achou o Arquivo falta.zip"}},
      {"empty archive name", true, "//ver0101.svr//atu.exe//sivre.ver", {kFirst, kLock, kRead, "Nao Achou o Arquivo"}},
  };
  for (const auto& c : cases) {
    // A lock that always refuses. It is declared before the rig so that it is still alive when the
    // rig's destructor resets the lock.
    struct Refused : sivre::StationLock {
      bool lock() override { return false; }
    } refused;  // outlives the rig, which puts the default lock back
    Rig rig;
    if (!c.lock) sivre::install_station_lock(&refused);
    put_package(c.description);
    const auto before = directory();
    sivre::FAZ_ATUALIZACAO_DE_VERSAO();
    EXPECT_EQ(rig.boxes, c.boxes) << c.what;
    EXPECT_TRUE(rig.t.shell.commands.empty()) << c.what;
    EXPECT_EQ(directory(), before) << c.what;
    rig.expect_screen_as_before();
  }
}

struct Platform {
  bool vlinux;
  std::string updater, unpack, run, not_made;
  std::vector<std::string> extra_boxes;
};
const Platform kPlatforms[] = {
    {true, "atulinux", "unzip 'pacote.zip'", "./atulinux \"" + token() + "\"", "Nao Gerou o Arquivo \"atulinux\"", {}},
    {false, "atualiza.exe", "7z e 'pacote.zip'", "atualiza.exe \"" + token() + "\"",
     "Nao Gerou o Arquivo \"atualiza.exe\"", {"usar winzip"}},
};

TEST(FazAtualizacaoDeVersao, UnpacksRunsTheNewUpdaterWithItsTokenAndCleansUp) {
  for (const auto& p : kPlatforms) {
    Rig rig;
    G().VLINUX = p.vlinux;
    put_package();
    write_file(p.updater, "old");
    write_file("outro.txt", "kept");
    bool old_gone_at_unpack = false;
    // The stub clears the screen to check that the routine restores it afterwards. It writes a new
    // updater during the unpacking and deletes the description during the run, which the routine
    // takes as success.
    rig.t.shell.on_run = [&](const std::string& command) {
      rig.t.console.clear();  // the outside program's output is not ours to keep
      if (command == p.unpack) {
        old_gone_at_unpack = !present(p.updater);
        write_file(p.updater, "new");
      }
      if (command == p.run) std::filesystem::remove(kDescription);  // the update went well
    };
    rig.t.keys.on_wait = [&] {
      rig.boxes.push_back(rig.t.box_text());
      // The "usar winzip" box comes after the old updater is deleted and before the unpacking.
      if (rig.boxes.back() == "usar winzip") {
        EXPECT_TRUE(rig.t.shell.commands.empty()) << "shown before the unpacking";
        EXPECT_FALSE(present(p.updater)) << "shown after the old updater is gone";
      }
    };
    sivre::FAZ_ATUALIZACAO_DE_VERSAO();

    std::vector<std::string> boxes = {kFirst, kLock, kRead};
    boxes.insert(boxes.end(), p.extra_boxes.begin(), p.extra_boxes.end());
    EXPECT_EQ(rig.boxes, boxes) << p.updater;
    EXPECT_EQ(rig.t.shell.commands, (std::vector<std::string>{p.unpack, p.run}));
    // The old updater was deleted before the unpacking, so only the unpacked one can run.
    EXPECT_TRUE(old_gone_at_unpack) << p.updater;
    for (const char* name : kFour) EXPECT_FALSE(present(name)) << name;
    // The updater was not among the four names, so it stays after the clean-up.
    EXPECT_EQ(read_file(p.updater), "new") << "the updater stays unless the package names it";
    EXPECT_EQ(read_file("outro.txt"), "kept");
    rig.expect_screen_as_before();
  }
}

TEST(FazAtualizacaoDeVersao, AnArchiveWithoutTheUpdaterRunsNothingAndLeavesNoOldOne) {
  for (const auto& p : kPlatforms) {
    Rig rig;
    G().VLINUX = p.vlinux;
    put_package();
    write_file(p.updater, "old");
    // With no shell stub the unpacking produces no updater, so the routine runs nothing else and
    // keeps the description and all four files.
    sivre::FAZ_ATUALIZACAO_DE_VERSAO();

    std::vector<std::string> boxes = {kFirst, kLock, kRead};
    boxes.insert(boxes.end(), p.extra_boxes.begin(), p.extra_boxes.end());
    boxes.push_back(p.not_made);
    EXPECT_EQ(rig.boxes, boxes) << p.updater;
    EXPECT_EQ(rig.t.shell.commands, std::vector<std::string>{p.unpack});
    EXPECT_FALSE(present(p.updater)) << "the old updater must never run for a new package";
    EXPECT_TRUE(present(kDescription));
    for (const char* name : kFour) EXPECT_TRUE(present(name)) << name;
    rig.expect_screen_as_before();
  }
}

// With no marker present after the unpacking, a removed description counts as success. With a
// marker, whether it was beside the package from the start or came out of the archive, only its
// removal counts, even if the description was removed too.
TEST(FazAtualizacaoDeVersao, CleansUpOnlyOnceTheUpdaterHasRemovedThePackagesMarker) {
  enum Removes { Nothing, Description, Marker };
  struct Case {
    const char* what;
    bool marker_at_start, marker_in_archive;
    Removes removes;
    bool cleaned;
  } cases[] = {
      {"no marker, updater failed", false, false, Nothing, false},
      {"no marker, description removed", false, false, Description, true},
      {"marker beside the package, removed", true, false, Marker, true},
      {"marker beside the package, kept", true, false, Description, false},
      {"marker in the archive, removed", false, true, Marker, true},
      {"marker in the archive, kept", false, true, Nothing, false},
  };
  for (const auto& c : cases) {
    Rig rig;
    put_package();
    if (c.marker_at_start) write_file(kMarker, "");
    // Commands starting with "unzip " imitate the unpacking; any other command is the updater run,
    // which removes whatever the case says.
    rig.t.shell.on_run = [&](const std::string& command) {
      if (command.rfind("unzip ", 0) == 0) {
        write_file("atulinux", "new");
        if (c.marker_in_archive) write_file(kMarker, "");
      } else if (c.removes == Description) {
        std::filesystem::remove(kDescription);
      } else if (c.removes == Marker) {
        std::filesystem::remove(kMarker);
      }
    };
    sivre::FAZ_ATUALIZACAO_DE_VERSAO();
    ASSERT_EQ(rig.t.shell.commands.size(), 2u) << c.what;
    for (const char* name : kFour) EXPECT_EQ(present(name), !c.cleaned) << c.what << ": " << name;
    // The routine never deletes the description itself: it is gone only when the stub removed it.
    EXPECT_EQ(present(kDescription), c.removes != Description) << c.what << ": never removed by the routine";
  }
}

// The clean-up deletes files whose names match the four names exactly; empty names, names with a
// trailing line break and names of missing files are skipped without stopping the rest.
TEST(FazAtualizacaoDeVersao, CleanUpDeletesTheFourNamesAsWritten) {
  struct Case {
    std::string description;
    std::vector<std::string> gone, kept;
  } cases[] = {
      // A fifth name is never deleted.
      {"pacote.zip//ver0101.svr//atu.exe//sivre.ver//outro.txt", {"pacote.zip", "ver0101.svr", "atu.exe", "sivre.ver"},
       {"outro.txt"}},
      // With a line break at the end the last name names no file and is passed over.
      {"pacote.zip//ver0101.svr//atu.exe//sivre.ver\n", {"pacote.zip", "ver0101.svr", "atu.exe"}, {"sivre.ver"}},
      // An empty name and a name of a missing file are passed over too.
      {"pacote.zip////falta.exe//atulinux", {"pacote.zip", "atulinux"}, {"ver0101.svr", "atu.exe", "sivre.ver"}},
  };
  for (const auto& c : cases) {
    Rig rig;
    put_package(c.description);
    write_file("outro.txt", "kept");
    // The run removes the description, so each case counts as a completed update and the clean-up
    // runs.
    rig.t.shell.on_run = [&](const std::string& command) {
      if (command.rfind("unzip ", 0) == 0) write_file("atulinux", "new");
      else std::filesystem::remove(kDescription);
    };
    sivre::FAZ_ATUALIZACAO_DE_VERSAO();
    for (const auto& name : c.gone) EXPECT_FALSE(present(name)) << name;
    for (const auto& name : c.kept) EXPECT_TRUE(present(name)) << name;
  }
}

// The archive name is single-quoted, an embedded quote becomes '\'' and a name starting with "-"
// gets "./" in front, so unzip receives it as a file name and not as an option.
TEST(FazAtualizacaoDeVersao, TheArchivesNameReachesTheUnpackerAsOneLiteralWord) {
  struct Case {
    std::string name, command;
  } cases[] = {
      {"pac ote.zip", "unzip 'pac ote.zip'"},
      {"a$(touch x)`y`;b|c>d.zip", "unzip 'a$(touch x)`y`;b|c>d.zip'"},
      {"it's.zip", "unzip 'it'\\''s.zip'"},
      {"-o.zip", "unzip './-o.zip'"},  // would read as an option
  };
  for (const auto& c : cases) {
    Rig rig;
    write_file(kDescription, c.name + "//b//c//d");
    write_file(c.name, "zip");
    sivre::FAZ_ATUALIZACAO_DE_VERSAO();
    ASSERT_FALSE(rig.t.shell.commands.empty()) << c.name;
    EXPECT_EQ(rig.t.shell.commands[0], c.command);
  }
}

// A zip archive of stored (uncompressed) Unix files, as unzip reads it.
std::string zip_of(const std::vector<std::pair<std::string, std::string>>& files) {
  // Bitwise CRC-32 with the reflected polynomial 0xEDB88320: 0u - (crc & 1u) is all ones when the
  // low bit is set and zero otherwise, so the polynomial is applied only then.
  auto crc32 = [](const std::string& s) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char ch : s) {
      crc ^= ch;
      for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
  };
  // Little-endian writers for 16-bit and 32-bit fields, as the zip format stores them.
  auto u16 = [](std::string& o, std::uint32_t v) {
    o += static_cast<char>(v & 0xFF);
    o += static_cast<char>((v >> 8) & 0xFF);
  };
  auto u32 = [&](std::string& o, std::uint32_t v) {
    u16(o, v & 0xFFFF);
    u16(o, v >> 16);
  };
  std::string body, central;
  for (const auto& [name, data] : files) {
    // The offset of this entry's local header, which the central directory records.
    const std::uint32_t offset = static_cast<std::uint32_t>(body.size());
    const std::uint32_t crc = crc32(data), size = static_cast<std::uint32_t>(data.size());
    // DOS date fields: day in bits 0–4, month in bits 5–8 and years since 1980 above, so 1 and
    // 1<<5 give January 1 1980.
    const std::uint32_t date = (1u << 5) | 1u;  // 1980-01-01
    // Local file header: signature, version 10, no flags, method 0 (stored), time 0, the date, the
    // CRC, both sizes equal since nothing is compressed, the name length and no extra field.
    u32(body, 0x04034b50);
    u16(body, 10);
    u16(body, 0);
    u16(body, 0);
    u16(body, 0);
    u16(body, date);
    u32(body, crc);
    u32(body, size);
    u32(body, size);
    u16(body, static_cast<std::uint32_t>(name.size()));
    u16(body, 0);
    body += name + data;

    // Central directory entry: the same fields, then comment length, disk number and internal
    // attributes all zero.
    u32(central, 0x02014b50);
    // Host 3 (Unix) in the high byte and version 2.0 in the low byte.
    u16(central, (3u << 8) | 20u);  // made on Unix: the mode travels in the external attributes
    u16(central, 10);
    u16(central, 0);
    u16(central, 0);
    u16(central, 0);
    u16(central, date);
    u32(central, crc);
    u32(central, size);
    u32(central, size);
    u16(central, static_cast<std::uint32_t>(name.size()));
    u16(central, 0);
    u16(central, 0);
    u16(central, 0);
    u16(central, 0);
    // A regular file with mode 0755 in the upper 16 bits, so unzip makes the updater executable
    // and ./atulinux can run.
    u32(central, 0100755u << 16);
    u32(central, offset);
    central += name;
  }
  // End of central directory: disk numbers 0, the entry count twice, the directory's size and its
  // offset, which is the length of the body, and no comment.
  std::string out = body + central;
  u32(out, 0x06054b50);
  u16(out, 0);
  u16(out, 0);
  u16(out, static_cast<std::uint32_t>(files.size()));
  u16(out, static_cast<std::uint32_t>(files.size()));
  u32(out, static_cast<std::uint32_t>(central.size()));
  u32(out, static_cast<std::uint32_t>(body.size()));
  u16(out, 0);
  return out;
}

TEST(FazAtualizacaoDeVersao, InstallsARealPackageWithUnzipAndTheShell) {
  platform::PosixShell shell;
  // Skipped when the system has no unzip.
  if (shell.run("command -v unzip >/dev/null 2>&1") != 0) GTEST_SKIP() << "unzip is not installed";
  Rig rig(&shell);
  // The updater notes its arguments and, its update done, removes the description.
  const std::string updater =
      "#!/bin/sh\n"
      "printf '%s\\n' \"$#\" \"$@\" > atulinux.args\n"
      "rm -f sivretual.ini\n";
  // The archive name holds a blank, which the quoting must keep as one word.
  write_file("pacote 1.zip", zip_of({{"atulinux", updater}}));
  write_file(kDescription, "pacote 1.zip//ver0101.svr//atulinux//sivre.ver");
  write_file("ver0101.svr", "svr");
  write_file("sivre.ver", "ver");
  // This earlier updater is deleted before the unpacking, so old.ran must never appear.
  write_file("atulinux", "#!/bin/sh\necho old > old.ran\n");  // an earlier package's, never to run

  sivre::FAZ_ATUALIZACAO_DE_VERSAO();

  EXPECT_EQ(rig.boxes, (std::vector<std::string>{kFirst, kLock, kRead}));
  // One argument, the token.
  EXPECT_EQ(read_file("atulinux.args"), "1\n" + token() + "\n");
  EXPECT_FALSE(present("old.ran"));
  for (const char* name : {"pacote 1.zip", "ver0101.svr", "atulinux", "sivre.ver", "sivretual.ini"})
    EXPECT_FALSE(present(name)) << name;
  // The unpack and the updater run each hand the terminal over once.
  EXPECT_EQ(rig.t.backend.suspends, 2) << "the terminal is handed over for each command";
  rig.expect_screen_as_before();
}

}  // namespace
