/*
 * Tests ATUALIZA_SIVRECON_E_SIVREWIN, which reads its settings from the globals in G() and reports
 * back through the TestConsole doubles: status texts, shell commands, tones and queued keys. The
 * tests come in three groups. Some hold for any kind of installation and check how the directories
 * and file names are normalised. Others cover the server, which asks whether to run a waiting
 * updater and uses a marker file to tell whether the update completed. The rest cover the station,
 * which copies each executable from the server through a drive letter, maps that letter when the
 * server is not found, and ends the program on a failed copy.
 */
#include <gtest/gtest.h>

#include "build_settings.hpp"
#include "config/crypto.hpp"
#include "platform/process/shell.hpp"
#include "update/station_fixture.hpp"

namespace {

using namespace update_testing;
using testing_support::TempDir;
using testing_support::TestConsole;
using sivre::G;
using Strings = std::vector<std::string>;

// --- every kind of installation -------------------------------------------

TEST(UpdateStep, NormalisesBothDirectoriesAndNamesTheMainProgram) {
  // Each entry is trimmed of outer blanks and gets exactly one trailing slash; an empty or
  // all-blank entry becomes "/", and inner blanks stay, so " a b " becomes "a b/".
  TempDir tmp;
  TestConsole con;
  const struct {
    std::string in, out;
  } dirs[] = {{"  /opt/sivre  ", "/opt/sivre/"}, {"/opt/sivre/", "/opt/sivre/"}, {"", "/"},
              {"   ", "/"},                      {" a b ", "a b/"}};
  for (const auto& d : dirs) {
    auto& g = G();
    // An unrecognised kind, so the routine stops right after normalising and filling in the names,
    // without ending the program.
    g.W_SERVIDOR_OU_ESTACAO = "X";
    g.WDIRETORIO = d.in;
    g.WDIR_SERVIDOR = d.in;
    g.WLETRAMAPEAMENTO = "Q";
    EXPECT_FALSE(ends_program(sivre::ATUALIZA_SIVRECON_E_SIVREWIN));
    EXPECT_EQ(g.WDIRETORIO, d.out);
    EXPECT_EQ(g.WDIR_SERVIDOR, d.out);
    EXPECT_EQ(g.W_SIVRECON, "scolinux");
    EXPECT_EQ(g.W_ARQ_LOCAL, d.out + "scolinux");
    // The server path is the mapping letter, a colon, the normalised server directory and the
    // name, e.g. "Q:/opt/sivre/scolinux".
    EXPECT_EQ(g.W_ARQ_SERVIDOR, "Q:" + d.out + "scolinux");
  }
  // Outside Linux the name follows the variant.
  for (auto [variant, name] : {std::pair{"D", "sivrecon.exe"}, std::pair{"W", "sivrewin.exe"}}) {
    // With the Linux flag off the main program's name depends on W_DOS_OU_WINDOWS: "D" gives
    // sivrecon.exe and "W" gives sivrewin.exe.
    G().VLINUX = false;
    G().W_DOS_OU_WINDOWS = variant;
    sivre::ATUALIZA_SIVRECON_E_SIVREWIN();
    EXPECT_EQ(G().W_SIVRECON, name);
  }
}

TEST(UpdateStep, AnUnknownKindOnlyNormalisesAndClearsTheStatusRow) {
  // The kind is compared exactly: lower case, a leading blank or a longer word such as "SE" all
  // count as unknown.
  for (const char* kind : {"s", "e", "", " S", "SE", "X"}) {
    SCOPED_TRACE(kind);
    TempDir tmp;
    TestConsole con;
    write_file("atualiza.exe", "pkg");
    con.console.write_at(24, 0, "old text");
    auto& g = G();
    g.W_SERVIDOR_OU_ESTACAO = kind;
    g.WDIRETORIO = "l";
    g.WDIR_SERVIDOR = "/nowhere";
    g.WLETRAMAPEAMENTO = "N";
    con.keys.type('S');
    // The 'S' typed above stays unread, which shows that no question was put.
    EXPECT_FALSE(ends_program(sivre::ATUALIZA_SIVRECON_E_SIVREWIN));
    EXPECT_TRUE(con.shell.commands.empty());
    EXPECT_EQ(con.keys.remaining(), 1u);
    // The "old text" on row 24 is overwritten by 80 blanks.
    EXPECT_EQ(con.status_row(), std::string(80, ' '));
    // The directory still holds only the package file written above, so nothing was created or
    // copied.
    EXPECT_EQ(std::distance(stdfs::directory_iterator("."), stdfs::directory_iterator()), 1);
  }
}

// --- the server --------------------------------------------------------------

class ServerTest : public ::testing::Test {
 protected:
  // The server directory is the temporary directory itself, and the package files sit in the
  // current directory beside the local main program "l/scolinux".
  void SetUp() override {
    con.backend.console_tone = true;  // the tones' lengths reach the terminal
    auto& g = G();
    g.W_SERVIDOR_OU_ESTACAO = "S";
    g.WDIRETORIO = "l";
    g.WDIR_SERVIDOR = tmp.path();
    g.WLETRAMAPEAMENTO = "N";
    write_file("l/scolinux", "main");
    for (const char* f : {"atualiza.exe", "bd_ve1.zip", "bd_ve2.dat", "bd_ve3", "ver7.svr", "ATUALIZA.EXE"})
      write_file(f, "pkg");
    con.clock.wall = kServerTime;  // 2024-03-05 12:07:05 UTC
    // The previous TZ is kept so that TearDown can restore it, or unset it when there was none.
    const char* tz = std::getenv("TZ");
    old_tz = tz ? std::optional<std::string>(tz) : std::nullopt;
    ::setenv("TZ", "<-03>3", 1);
    ::tzset();
  }
  void TearDown() override {
    if (old_tz) ::setenv("TZ", old_tz->c_str(), 1);
    else ::unsetenv("TZ");
    ::tzset();
  }
  bool run() { return ends_program(sivre::ATUALIZA_SIVRECON_E_SIVREWIN); }
  const Strings& shown() const { return con.backend.status_texts; }
  // A stub updater: sees the marker, and removes it when it "completes".
  void updater(bool completes) {
    con.shell.on_run = [this, completes](const std::string&) {
      marker_at_run = read_file("__inicio_atualizacao.ini");
      if (completes) stdfs::remove("__inicio_atualizacao.ini");
    };
  }
  static std::string question() { return "Existe Versao para Ser Atualizada, Deseja Atualizar ? (S/N)"; }
  std::string updater_command() const {
    // The updater gets the database access key as one double-quoted argument.
    return "atualiza \"" + std::string(settings::CHAVE_ACESSO_BD) + "\"";
  }

  TempDir tmp;
  TestConsole con;
  std::optional<std::string> old_tz;
  std::string marker_at_run;
};

TEST_F(ServerTest, WithoutItsMainProgramTheServerEndsBeforeAskingAnything) {
  // The main program is checked before the updater and the question, so none of those steps are
  // taken.
  stdfs::remove("l/scolinux");
  con.keys.type('S');
  EXPECT_TRUE(run());
  EXPECT_EQ(shown(), (Strings{"Nao Achou o Arquivo \"l/scolinux\" para Executar"}));
  EXPECT_TRUE(con.shell.commands.empty());
  EXPECT_FALSE(present("__inicio_atualizacao.ini"));
  EXPECT_TRUE(present("atualiza.exe"));
}

TEST_F(ServerTest, WithoutAWaitingUpdaterNothingIsAsked) {
  stdfs::remove("atualiza.exe");
  con.keys.type('S');
  // Missing, or a directory under its name, which is no updater.
  for (const bool directory : {false, true}) {
    SCOPED_TRACE(directory ? "a directory" : "missing");
    // The second pass turns the name into a directory that holds a file; it is not accepted as an
    // updater and is left in place.
    if (directory) stdfs::create_directories("atualiza.exe/inside");
    EXPECT_FALSE(run());
    EXPECT_TRUE(shown().empty());
    EXPECT_EQ(con.keys.remaining(), 1u);
    EXPECT_FALSE(present("__inicio_atualizacao.ini"));
    EXPECT_TRUE(con.shell.commands.empty());
  }
  EXPECT_TRUE(present("atualiza.exe/inside"));
}

TEST_F(ServerTest, AnsweringNoRunsAndWritesNothing) {
  // 27 is Escape, which declines just as 'N' and 'n' do.
  for (int answer : {int('N'), int('n'), 27}) {
    con.backend.status_texts.clear();
    con.keys.type(answer);
    EXPECT_FALSE(run());
    EXPECT_EQ(shown(), (Strings{question()}));
    EXPECT_FALSE(present("__inicio_atualizacao.ini"));
    EXPECT_TRUE(con.shell.commands.empty());
    EXPECT_TRUE(present("atualiza.exe"));
  }
}

TEST_F(ServerTest, ACompletedUpdateClearsThePackage) {
  // An earlier marker is replaced by a fresh one before the updater runs.
  write_file("__inicio_atualizacao.ini", "left by an earlier attempt");
  updater(true);
  con.keys.type('s');
  EXPECT_FALSE(run());
  EXPECT_EQ(con.shell.commands, (Strings{updater_command()}));
  // The marker held the scrambled date and local time of the moment it was written.
  EXPECT_EQ(marker_at_run.size(), 18u);
  EXPECT_EQ(sivre::CRIPTOGRAFAR(marker_at_run, settings::CHAVE_CRIPTOGRAFIA), "20240305__09:07:05");
  // The two expectations check scrambling in both directions, so CRIPTOGRAFAR with this key undoes
  // itself.
  EXPECT_EQ(marker_at_run, sivre::CRIPTOGRAFAR("20240305__09:07:05", settings::CHAVE_CRIPTOGRAFIA));
  EXPECT_EQ(shown(), (Strings{question()}));
  EXPECT_EQ(con.backend.tones_ms.back(), 54);  // the short tone after the updater
  // Exactly these package files are deleted; bd_ve3, the upper-case ATUALIZA.EXE and the main
  // program stay.
  for (const char* gone : {"atualiza.exe", "bd_ve1.zip", "bd_ve2.dat", "ver7.svr"}) EXPECT_FALSE(present(gone)) << gone;
  for (const char* kept : {"bd_ve3", "ATUALIZA.EXE", "l/scolinux"}) EXPECT_TRUE(present(kept)) << kept;
  EXPECT_EQ(con.status_row(), std::string(80, ' '));
}

TEST_F(ServerTest, AnUpdaterThatLeavesTheMarkerKeepsThePackage) {
  updater(false);
  con.keys.type('S');
  EXPECT_FALSE(run());
  EXPECT_EQ(con.shell.commands, (Strings{updater_command()}));
  // A marker that is still there after the run means the update did not complete: the package and
  // the marker are both kept.
  EXPECT_EQ(shown(), (Strings{question(), "Atualizacao Nao Foi Concluida"}));
  for (const char* kept : {"atualiza.exe", "bd_ve1.zip", "ver7.svr", "__inicio_atualizacao.ini"})
    EXPECT_TRUE(present(kept)) << kept;
}

TEST_F(ServerTest, AMarkerThatCannotBeWrittenNeverPassesForACompletedUpdate) {
  // A directory standing where the marker should go keeps the marker file from being written.
  stdfs::create_directories("__inicio_atualizacao.ini/in_the_way");  // as a full disk would refuse it
  updater(false);
  con.keys.type('S');
  EXPECT_FALSE(run());
  EXPECT_EQ(con.shell.commands, (Strings{updater_command()}));
  // Even though the marker was never written, the run still counts as not completed and the
  // package stays.
  EXPECT_EQ(shown(), (Strings{question(), "Atualizacao Nao Foi Concluida"}));
  for (const char* kept : {"atualiza.exe", "bd_ve1.zip", "ver7.svr"}) EXPECT_TRUE(present(kept)) << kept;
}

TEST_F(ServerTest, AVariantWithoutTheUpdaterWritesTheMarkerAndSaysSo) {
  for (auto [linux_build, text] : {std::pair{true, "Somente Atualiza no \"sivrel\""},
                                   std::pair{false, "Somente Atualiza no \"SivreD.exe\""}}) {
    SCOPED_TRACE(text);
    con.backend.status_texts.clear();
    // The variant decides which main program must exist and which name the message gives; neither
    // variant runs a command, but both write the marker.
    G().VLINUX = linux_build;
    G().W_DOS_OU_WINDOWS = "W";
    stdfs::remove("__inicio_atualizacao.ini");
    write_file(G().VLINUX ? "l/scolinux" : "l/sivrewin.exe", "main");
    con.keys.type('S');
    EXPECT_FALSE(run());
    EXPECT_TRUE(con.shell.commands.empty());
    EXPECT_EQ(shown(), (Strings{question(), text, "Atualizacao Nao Foi Concluida"}));
    EXPECT_TRUE(present("__inicio_atualizacao.ini"));
    EXPECT_TRUE(present("atualiza.exe"));
  }
}

// --- the station: the main program ------------------------------------------

TEST_F(StationTest, FirstStartCopiesEverythingThenLaterStartsCopyOnlyWhatDiffers) {
  // First start from an empty local directory: every executable is copied, each with its own wait
  // message in kExecutables order.
  EXPECT_FALSE(run());
  EXPECT_TRUE(con.shell.commands.empty());  // the server was reachable at once
  Strings waits;
  for (const auto& n : kExecutables) waits.push_back(wait_message(n));
  EXPECT_EQ(shown(), waits);
  // sivrel and sivrew.exe arrive under their staging names with "_novo" before the extension; the
  // others keep their own names.
  EXPECT_EQ(local(), first_start());
  EXPECT_EQ(mtime_of("l/scolinux"), kServerTime);
  // The copy takes the server's modification time and is made executable.
  EXPECT_EQ(mode_of("l/scolinux"), 0755u);
  EXPECT_EQ(mtime_of("l/sivrefis.exe"), kServerTime);
  EXPECT_EQ(G().W_ARQ_LOCAL, "l/scolinux");
  // W_TOTAL_BYTES holds the size of the main program just copied.
  EXPECT_EQ(G().W_TOTAL_BYTES, static_cast<std::int64_t>(server_bytes("scolinux").size()));
  EXPECT_EQ(con.status_row(), std::string(80, ' '));

  // The console and Windows executables still differ locally: only their staging copies again.
  EXPECT_FALSE(run());
  // sivrel and sivrew.exe are still missing locally under their own names, so they count as
  // different and are copied to staging again.
  EXPECT_EQ(shown(), (Strings{wait_message("sivrel"), wait_message("sivrew.exe")}));
  EXPECT_EQ(local(), first_start());

  // Once both exist locally with the server's bytes and time, a later start copies nothing and
  // maps nothing.
  put_local_equal("sivrel");
  put_local_equal("sivrew.exe");
  EXPECT_FALSE(run());
  EXPECT_TRUE(shown().empty());
  EXPECT_TRUE(con.shell.commands.empty());
}

struct MainCase {
  const char* name;
  std::function<void(StationTest&)> arrange;
  bool copied;
};

// The local copy is replaced when its modification time or its size differs, whichever side is
// newer; the content itself is never compared.
TEST_F(StationTest, TheDifferenceTestSeesDateTimeAndSizeWhicheverIsNewer) {
  const MainCase cases[] = {
      {"equal", [](StationTest&) {}, false},
      {"local newer", [](StationTest& t) { t.put_local("scolinux", server_bytes("scolinux"), kServerTime + 86400); }, true},
      {"server older", [](StationTest& t) { t.put_server("scolinux", server_bytes("scolinux"), kOlderTime); }, true},
      {"one second apart", [](StationTest& t) { t.put_local("scolinux", server_bytes("scolinux"), kServerTime + 1); }, true},
      {"other size", [](StationTest& t) { t.put_local("scolinux", server_bytes("scolinux") + "x", kServerTime); }, true},
      // Same date, time and size: the test cannot tell other bytes apart.
      {"same record", [](StationTest& t) {
         // Same size and time but a different first byte: the copy is not replaced.
         std::string b = server_bytes("scolinux");
         b[0] = 'X';
         t.put_local("scolinux", b, kServerTime);
       }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from local files equal to the server's.
    put_all_local_equal();
    c.arrange(*this);
    EXPECT_FALSE(run());
    EXPECT_EQ(shown(), c.copied ? Strings{wait_message("scolinux")} : Strings{});
    if (c.copied) {
      EXPECT_EQ(read_file("l/scolinux"), read_file(srv + "scolinux"));
      EXPECT_EQ(mtime_of("l/scolinux"), mtime_of(srv + "scolinux"));
    }
    // Puts back the server's main program that the "server older" case re-dated.
    put_server("scolinux", server_bytes("scolinux"));
  }
}

TEST_F(StationTest, AnUnreachableServerIsMappedOnceAndLookedForAgain) {
  // With "N:" gone the server cannot be reached; the stub's net use recreates the link, and the
  // second look finds the file.
  put_all_local_equal();
  stdfs::remove("N:");
  con.shell.on_run = [](const std::string&) { ::symlink("/", "N:"); };
  EXPECT_FALSE(run());
  EXPECT_EQ(con.shell.commands, (Strings{"net use 'N:' '\\\\10.0.0.1/progs' >/dev/null"}));
  EXPECT_TRUE(shown().empty());

  // A mapping that does not help ends the program, local files untouched.
  stdfs::remove("N:");
  // Without a stub the mapping leaves the server unreachable, so the one net use is followed by
  // the not-found message and the end of the program.
  con.shell.on_run = nullptr;
  const Files before = local();
  EXPECT_TRUE(run());
  EXPECT_EQ(con.shell.commands.size(), 1u);
  EXPECT_EQ(shown(), (Strings{"Nao Achou no Servidor \"" + server_path("scolinux") + "\""}));
  EXPECT_EQ(local(), before);
}

TEST_F(StationTest, ConfigurationValuesReachTheMappingAsPlainWords) {
  auto& g = G();
  // Each configuration value carries shell syntax that would create a stray file if a shell took
  // it as a command.
  g.WLETRAMAPEAMENTO = "N; touch X #";
  g.W_IP_SERVIDOR = "1.2.3.4 $(touch Y)";
  g.WCOMPARTILHAMENTO = "a'b \"c\" `touch Z`";
  EXPECT_TRUE(run());
  ASSERT_EQ(con.shell.commands.size(), 1u);
  const std::string drive = "N; touch X #:";
  const std::string share = "\\\\1.2.3.4 $(touch Y)/a'b \"c\" `touch Z`";
  // The mapping command passes the drive and the share through platform::shell_quote, with output
  // sent to /dev/null.
  EXPECT_EQ(con.shell.commands[0],
            "net use " + platform::shell_quote(drive) + " " + platform::shell_quote(share) + " >/dev/null");
  EXPECT_EQ(g.W_ARQ_SERVIDOR, drive + srv + "scolinux");
  // Run through a real shell with a recording "net", each value arrives as one argument.
  write_file("bin/net", "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > net.args\n");
  // A real POSIX shell runs the command with bin/ first on PATH, so the recording script stands in
  // for net and lists its arguments one per line.
  platform::PosixShell sh;
  const std::string path = std::string("PATH=") + tmp.path() + "/bin:/usr/bin:/bin ";
  sh.run(path + con.shell.commands[0]);
  EXPECT_EQ(read_file("net.args"), "use\n" + drive + "\n" + share + "\n");
  // None of the touch commands ran.
  for (const char* stray : {"X", "Y", "Z"}) EXPECT_FALSE(present(stray));
}

TEST_F(StationTest, AnEmptyServerFileIsNeverAccepted) {
  put_all_local_equal();
  // A zero-byte server copy is rejected, and the local main program, deleted before the copy,
  // stays absent.
  put_server("scolinux", "");
  for (int start = 0; start < 2; ++start) {
    SCOPED_TRACE(start);
    // Two starts in a row give the same result: the rejection does not depend on earlier state.
    EXPECT_TRUE(run());
    // The wait message appears again after the error.
    EXPECT_EQ(shown(), (Strings{wait_message("scolinux"), "Erro Ao Copiar o Arquivo \"" + server_path("scolinux") + "\"", wait_message("scolinux")}));
    EXPECT_FALSE(present("l/scolinux"));
    EXPECT_EQ(read_file("l/sivrefis.exe"), server_bytes("sivrefis.exe"));  // the refresh never ran
  }
}

TEST_F(StationTest, AShortCopyIsDeletedAndTheNextStartRecovers) {
  put_all_local_equal();
  put_local("scolinux", "old main program");
  {
    Faults faults;
    // Only 300 bytes can be written to l/scolinux, fewer than the server copy holds, so the copy
    // ends short.
    faults.room["l/scolinux"] = 300;
    EXPECT_TRUE(run());
    EXPECT_EQ(shown().at(1), "Erro Ao Copiar o Arquivo \"" + server_path("scolinux") + "\"");
    // The short copy is deleted rather than left as a broken main program.
    EXPECT_FALSE(present("l/scolinux"));
  }
  // Outside the scope of the Faults the next start copies the whole file.
  EXPECT_FALSE(run());
  EXPECT_EQ(read_file("l/scolinux"), server_bytes("scolinux"));
}

TEST_F(StationTest, OnARealFullDiskNoPartialMainProgramStays) {
  // A 64 KiB tmpfs mounted over the local directory; the test is skipped when it cannot be
  // mounted.
  testing_support::SmallDisk disk(tmp.path() + "/l", "size=64k");
  if (!disk.mounted()) GTEST_SKIP() << "needs root to mount a tmpfs";
  // 300000 bytes cannot fit on the 64 KiB disk.
  put_server("scolinux", pattern(300000));
  EXPECT_TRUE(run());
  EXPECT_EQ(shown().at(1), "Erro Ao Copiar o Arquivo \"" + server_path("scolinux") + "\"");
  // Nothing at all is left locally, since the failed main program ends the run before any other
  // copy.
  EXPECT_TRUE(local().empty());
}

TEST_F(StationTest, AMainProgramThatCannotBeDeletedEndsBeforeAnyCopy) {
  put_all_local_equal();
  put_local("scolinux", "old main program");
  Faults faults;
  // The old local main program cannot be deleted, so the program ends with kCannotUpdate before
  // anything is copied and the old bytes stay.
  faults.undeletable.insert("l/scolinux");
  EXPECT_TRUE(run());
  EXPECT_EQ(shown(), (Strings{wait_message("scolinux"), kCannotUpdate, wait_message("scolinux")}));
  EXPECT_EQ(read_file("l/scolinux"), "old main program");
}

TEST_F(StationTest, FilesThatVanishBetweenTheLookAndTheListing) {
  put_all_local_equal();
  put_local("scolinux", "old");
  {
    // The server copy goes away right after its second look: nothing to copy.
    Faults faults;
    // The hook counts looks at the server path; on the second it moves the file away, so the look
    // succeeds but the file is gone by the time it is copied.
    int looks = 0;
    faults.on_exists = [&](const std::string& path, bool) {
      if (path == server_path("scolinux") && ++looks == 2) stdfs::rename(srv + "scolinux", srv + "away");
    };
    EXPECT_TRUE(run());
    EXPECT_EQ(shown().at(1), "Erro Ao Copiar o Arquivo \"" + server_path("scolinux") + "\"");
    // The old local copy was already deleted before the failed copy.
    EXPECT_FALSE(present("l/scolinux"));
    stdfs::rename(srv + "away", srv + "scolinux");
  }
  put_local("scolinux", "old");
  {
    // The local copy goes away right after its look: it counts as different and is copied.
    Faults faults;
    // The local file vanishes right after it is found, so it cannot be compared and counts as
    // different.
    faults.on_exists = [&](const std::string& path, bool found) {
      if (path == "l/scolinux" && found) stdfs::remove("l/scolinux");
    };
    EXPECT_FALSE(run());
    EXPECT_EQ(shown(), (Strings{wait_message("scolinux")}));
  }
  EXPECT_EQ(read_file("l/scolinux"), server_bytes("scolinux"));
}

TEST_F(StationTest, AMissingServerDirectoryEndsTheProgram) {
  // Without the server directory the mapping is tried once, then the program ends; no local file
  // is created.
  stdfs::remove_all(srv);
  EXPECT_TRUE(run());
  EXPECT_EQ(con.shell.commands.size(), 1u);
  EXPECT_EQ(shown(), (Strings{"Nao Achou no Servidor \"" + server_path("scolinux") + "\""}));
  EXPECT_TRUE(local().empty());
}

}  // namespace
