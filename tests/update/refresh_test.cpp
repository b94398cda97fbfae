/*
 * Runs the update routines for the modules, the console executable and the Windows executable
 * against a server directory and a local directory "l". Each table case arranges files and faults,
 * then check runs one routine through refresh and compares whether the program ended, the texts
 * shown, and the whole local directory. refresh first sets the update globals to describe the main
 * program and then checks that the routine left them as they were. The last two tests go through
 * the full update step with run() to show the order of the routines and where a fatal one stops.
 */
#include <gtest/gtest.h>

#include "update/refresh.hpp"
#include "update/station_fixture.hpp"

namespace {

using namespace update_testing;
using sivre::G;
using Strings = std::vector<std::string>;

// In expected texts and files: $SRV is the server directory, <server> the server
// file's bytes, <old> the local file's bytes before the run.
const std::string kOld = "old local executable";

// Replaces every placeholder in turn. For example, with srv "s/", the text "N:$SRVsivrefis.exe"
// becomes "N:s/sivrefis.exe".
std::string expand(std::string s, const std::string& srv, const std::string& server) {
  for (auto [from, to] : {std::pair<std::string, std::string>{"$SRV", srv}, {"<server>", server}, {"<old>", kOld}}) {
    // The search resumes after the inserted text, so a replacement that itself contains the
    // placeholder is neither rescanned nor looped on.
    for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
      s.replace(at, from.size(), to);
  }
  return s;
}

// One table row: ends says whether the routine ends the program, and shown lists the texts in the
// order they appeared.
struct RefreshCase {
  const char* name;
  std::function<void(StationTest&, Faults&)> arrange;
  bool ends;
  Strings shown;
  Files local;  // the whole local directory afterwards
};

class RefreshTest : public StationTest {
 public:
  // Runs one routine as the update step would: directories normalised, and the
  // program-wide update globals describing the main program, which must stay so.
  bool refresh(const std::function<void()>& routine) {
    // These globals stand for the main program, not for the file the routine updates. The routine
    // must use its own names and leave these values as they were set here.
    auto& g = G();
    g.WDIRETORIO = "l/";
    g.W_SIVRECON = "scolinux";
    g.W_ARQ_LOCAL = "l/scolinux";
    g.W_ARQ_SERVIDOR = server_path("scolinux");
    g.W_TOTAL_BYTES = 4321;
    // Drops status texts recorded by an earlier call, so one case's texts do not carry into the
    // next.
    con.backend.status_texts.clear();
    // Tells whether the routine ended the program rather than returning.
    const bool ended = ends_program(routine);
    EXPECT_EQ(g.W_SIVRECON, "scolinux");
    EXPECT_EQ(g.W_ARQ_LOCAL, "l/scolinux");
    EXPECT_EQ(g.W_ARQ_SERVIDOR, server_path("scolinux"));
    EXPECT_EQ(g.W_TOTAL_BYTES, 4321);
    return ended;
  }

  // The local directory is emptied and a fresh Faults lives for exactly one case, so no file or
  // fault leaks from one row into another.
  void check(const RefreshCase& c, const std::string& file, const std::function<void()>& routine) {
    SCOPED_TRACE(c.name);
    for (const auto& e : stdfs::directory_iterator("l")) stdfs::remove_all(e.path());
    Faults faults;
    c.arrange(*this, faults);
    EXPECT_EQ(refresh(routine), c.ends);
    Strings want;
    // Messages name paths, never contents, so they are expanded with empty server bytes. The files
    // are expanded with the bytes of the file under test.
    for (const auto& s : c.shown) want.push_back(expand(s, srv, ""));
    EXPECT_EQ(shown(), want);
    Files files;
    for (const auto& [name, bytes] : c.local) files[name] = expand(bytes, srv, server_bytes(file));
    EXPECT_EQ(local(), files);
    // A routine that returns must leave the status row blank, with no message still showing.
    if (!c.ends) {
      EXPECT_EQ(con.status_row(), std::string(80, ' '));
    }
  }
};

const std::string kWaitFis = wait_message("sivrefis.exe");
// Keeps the $SRV placeholder, so it is only correct after expand inside check.
const std::string kCopyErrorFis = "Erro Ao Copiar o Arquivo \"N:$SRVsivrefis.exe\"";

TEST_F(RefreshTest, AModuleIsExchangedThroughItsStagingAndOldCopies) {
  // Writes a local file, for leftovers and old copies alike.
  const auto stale = [](StationTest& t, const char* name, const std::string& bytes) { t.put_local(name, bytes); };
  const RefreshCase cases[] = {
      {"equal, leftovers untouched",
       [&](StationTest& t, Faults&) {
         // Equal files give no message, and the routine leaves the _novo and _old leftovers alone.
         t.put_local_equal("sivrefis.exe");
         stale(t, "sivrefis_novo.exe", "partial");
         stale(t, "sivrefis_old.exe", "older");
       },
       false, {}, {{"sivrefis.exe", "<server>"}, {"sivrefis_novo.exe", "partial"}, {"sivrefis_old.exe", "older"}}},
      {"missing on the server: skipped without a word",
       [&](StationTest& t, Faults&) {
         // A module missing on the server is not fatal, unlike the executables in the later test.
         stdfs::remove(t.srv + "sivrefis.exe");
         stale(t, "sivrefis.exe", kOld);
       },
       false, {}, {{"sivrefis.exe", "<old>"}}},
      {"differs: exchanged, leftovers gone",
       [&](StationTest& t, Faults&) {
         stale(t, "sivrefis.exe", kOld);
         stale(t, "sivrefis_novo.exe", "partial");
         stale(t, "sivrefis_old.exe", "older");
       },
       false, {kWaitFis}, {{"sivrefis.exe", "<server>"}}},
      {"newer locally with the same size: still replaced",
       [&](StationTest& t, Faults&) { t.put_local("sivrefis.exe", server_bytes("sivrefis.exe"), kServerTime + 60); },
       false, {kWaitFis}, {{"sivrefis.exe", "<server>"}}},
      {"missing locally: the staging copy takes its name", [](StationTest&, Faults&) {}, false, {kWaitFis},
       {{"sivrefis.exe", "<server>"}}},
      {"the local file cannot be renamed away",
       [&](StationTest& t, Faults& f) {
         stale(t, "sivrefis.exe", kOld);
         stale(t, "sivrefis_old.exe", "older");
         // When the local file cannot be moved to the _old name, the fresh staging copy stays
         // beside it and both earlier files are kept.
         f.unrenamable_from.insert("l/sivrefis.exe");
       },
       false, {kWaitFis, "Erro Ao Renomear o Arquivo \"l/sivrefis.exe\" para l/sivrefis_old.exe", kWaitFis},
       {{"sivrefis.exe", "<old>"}, {"sivrefis_novo.exe", "<server>"}, {"sivrefis_old.exe", "older"}}},
      {"an old name taken by a directory",
       [&](StationTest& t, Faults&) {
         stale(t, "sivrefis.exe", kOld);
         // A directory under the _old name makes that rename fail just as a fault would.
         write_file("l/sivrefis_old.exe/inside", "x");
       },
       false, {kWaitFis, "Erro Ao Renomear o Arquivo \"l/sivrefis.exe\" para l/sivrefis_old.exe", kWaitFis},
       {{"sivrefis.exe", "<old>"}, {"sivrefis_novo.exe", "<server>"}, {"sivrefis_old.exe", "<dir>"}}},
      {"the staging copy cannot take the name: the old copy goes back",
       [&](StationTest& t, Faults& f) {
         stale(t, "sivrefis.exe", kOld);
         // When the staging copy cannot take the name, the file already moved to _old is renamed
         // back.
         f.unrenamable_from.insert("l/sivrefis_novo.exe");
       },
       false, {kWaitFis, "Erro Ao Renomear o Arquivo \"l/sivrefis_novo.exe\" para l/sivrefis.exe", kWaitFis},
       {{"sivrefis.exe", "<old>"}, {"sivrefis_novo.exe", "<server>"}}},
      {"neither the staging copy nor the old copy can take the name",
       [&](StationTest& t, Faults& f) {
         stale(t, "sivrefis.exe", kOld);
         f.unrenamable_from.insert("l/sivrefis_novo.exe");
         // When both renames fail, the old bytes remain under the _old name and nothing holds the
         // module's own name.
         f.unrenamable_from.insert("l/sivrefis_old.exe");
       },
       false, {kWaitFis, "Erro Ao Renomear o Arquivo \"l/sivrefis_novo.exe\" para l/sivrefis.exe", kWaitFis},
       {{"sivrefis_old.exe", "<old>"}, {"sivrefis_novo.exe", "<server>"}}},
      {"missing locally and the staging copy cannot take the name",
       [&](StationTest&, Faults& f) { f.unrenamable_from.insert("l/sivrefis_novo.exe"); }, false,
       {kWaitFis, "Erro Ao Renomear o Arquivo \"l/sivrefis_novo.exe\" para l/sivrefis.exe", kWaitFis},
       {{"sivrefis_novo.exe", "<server>"}}},
      {"an empty server file",
       [&](StationTest& t, Faults&) {
         // An empty server file counts as a failed copy, and the program ends.
         t.put_server("sivrefis.exe", "");
         stale(t, "sivrefis.exe", kOld);
       },
       true, {kWaitFis, kCopyErrorFis, kWaitFis}, {{"sivrefis.exe", "<old>"}}},
      {"a short copy is deleted",
       [&](StationTest& t, Faults& f) {
         stale(t, "sivrefis.exe", kOld);
         // Room for only 100 bytes cuts the staging copy short.
         f.room["l/sivrefis_novo.exe"] = 100;
       },
       true, {kWaitFis, kCopyErrorFis, kWaitFis}, {{"sivrefis.exe", "<old>"}}},
      {"a short copy never takes the staging name, though that name cannot be deleted",
       [&](StationTest& t, Faults& f) {
         stale(t, "sivrefis.exe", kOld);
         f.room["l/sivrefis_novo.exe"] = 100;
         f.undeletable.insert("l/sivrefis_novo.exe");  // no leftover, so only the clean-up meets it
       },
       true, {kWaitFis, kCopyErrorFis, kWaitFis}, {{"sivrefis.exe", "<old>"}}},
      {"the server file vanishes before it is listed",
       [&](StationTest& t, Faults& f) {
         stale(t, "sivrefis.exe", kOld);
         // Once the server file's presence is confirmed, it is renamed away, so the copy that
         // follows finds nothing to read.
         f.on_exists = [&t](const std::string& path, bool found) {
           if (found && path == t.server_path("sivrefis.exe")) stdfs::rename(t.srv + "sivrefis.exe", t.srv + "gone");
         };
       },
       true, {kWaitFis, kCopyErrorFis, kWaitFis}, {{"sivrefis.exe", "<old>"}}},
      {"the staging name cannot be cleared",
       [&](StationTest& t, Faults& f) {
         stale(t, "sivrefis.exe", kOld);
         stale(t, "sivrefis_novo.exe", "earlier");
         // An earlier staging copy that cannot be deleted blocks the exchange before any copy,
         // which is reported as kCannotUpdate and ends the program.
         f.undeletable.insert("l/sivrefis_novo.exe");
       },
       true, {kWaitFis, kCannotUpdate, kWaitFis}, {{"sivrefis.exe", "<old>"}, {"sivrefis_novo.exe", "earlier"}}},
  };
  // Some cases move or rewrite the server file, so it is restored after every case.
  for (const auto& c : cases) {
    check(c, "sivrefis.exe", [] { sivre::ATUALIZA_SIVREFIS_ETC_EXE("sfis"); });
    if (present(srv + "gone")) stdfs::rename(srv + "gone", srv + "sivrefis.exe");
    put_server("sivrefis.exe", server_bytes("sivrefis.exe"));
  }
}

TEST_F(RefreshTest, AnExchangedModuleCarriesTheServerTimeSoTheNextStartLeavesIt) {
  put_local("sivrepro.exe", kOld);
  EXPECT_FALSE(refresh([] { sivre::ATUALIZA_SIVREFIS_ETC_EXE("spro"); }));
  // The exchanged file carries the server's modification time and mode 0755, so the second call
  // finds no difference, copies nothing and shows nothing.
  EXPECT_EQ(mtime_of("l/sivrepro.exe"), kServerTime);
  EXPECT_EQ(mode_of("l/sivrepro.exe"), 0755u);
  EXPECT_FALSE(refresh([] { sivre::ATUALIZA_SIVREFIS_ETC_EXE("spro"); }));
  EXPECT_TRUE(shown().empty());
}

TEST_F(RefreshTest, AfterAFailedExchangeTheNextStartRecovers) {
  put_local("sivreiex.exe", kOld);
  {
    Faults faults;
    faults.unrenamable_from.insert("l/sivreiex_novo.exe");
    // The staging copy cannot take the name, so the old file stays in place. The Faults scope ends
    // before the second call, which must then clear the leftovers and finish the exchange.
    EXPECT_FALSE(refresh([] { sivre::ATUALIZA_SIVREFIS_ETC_EXE("siex"); }));
  }
  EXPECT_EQ(read_file("l/sivreiex.exe"), kOld);
  EXPECT_FALSE(refresh([] { sivre::ATUALIZA_SIVREFIS_ETC_EXE("siex"); }));
  EXPECT_EQ(local(), (Files{{"sivreiex.exe", server_bytes("sivreiex.exe")}}));
}

TEST_F(RefreshTest, OnARealReadOnlyDiskTheStagingNameCannotBeCleared) {
  testing_support::SmallDisk disk(tmp.path() + "/l", "size=1m");
  // A real read-only tmpfs replaces the injected fault here; without root the test is skipped.
  if (!disk.mounted()) GTEST_SKIP() << "needs root to mount a tmpfs";
  put_local("sivrefol.exe", kOld);
  put_local("sivrefol_novo.exe", "earlier");
  ASSERT_TRUE(disk.make_read_only());
  // The staging name cannot be deleted on the read-only disk, so the routine ends the program and
  // both files stay.
  EXPECT_TRUE(refresh([] { sivre::ATUALIZA_SIVREFIS_ETC_EXE("sfol"); }));
  EXPECT_EQ(shown(), (Strings{wait_message("sivrefol.exe"), kCannotUpdate, wait_message("sivrefol.exe")}));
  EXPECT_EQ(local(), (Files{{"sivrefol.exe", kOld}, {"sivrefol_novo.exe", "earlier"}}));
}

TEST_F(RefreshTest, TheConsoleAndWindowsExecutablesOnlyGetStagingCopies) {
  // For these two executables a difference only produces a fresh staging copy and leaves the file
  // in use alone. Unlike a module, a file missing on the server ends the program.
  for (const auto& [file_name, staging_name, routine] :
       {std::tuple{"sivrel", "sivrel_novo", std::function<void()>(sivre::ATUALIZA_SIVRED_EXE)},
        std::tuple{"sivrew.exe", "sivrew_novo.exe", std::function<void()>(sivre::ATUALIZA_SIVREW_EXE)}}) {
    // Plain copies for the lambdas below: clang before 16 cannot capture structured bindings.
    const char* const file = file_name;
    const char* const staging = staging_name;
    // The console executable is looked up at the server directory itself on Linux.
    const std::string where = std::string(file) == "sivrel" ? "$SRV" : "N:$SRV";
    const std::string wait = wait_message(file);
    const std::string copy_error = "Erro Ao Copiar o Arquivo \"" + where + file + "\"";
    const std::string missing = "Nao Achou no Servidor \"" + where + file + "\"";
    // The name is copied into a string the lambda owns, since the table outlives this binding only
    // through the lambda.
    const auto local_file = [file = std::string(file)](StationTest& t, Faults&) { t.put_local(file, kOld); };
    const RefreshCase cases[] = {
        {"missing locally", [](StationTest&, Faults&) {}, false, {wait}, {{staging, "<server>"}}},
        {"equal, leftover untouched",
         [&](StationTest& t, Faults&) {
           t.put_local_equal(file);
           t.put_local(staging, "partial");
         },
         false, {}, {{file, "<server>"}, {staging, "partial"}}},
        {"differs: a fresh staging copy, the executable unchanged",
         [&](StationTest& t, Faults& f) {
           local_file(t, f);
           t.put_local(staging, "partial");
         },
         false, {wait}, {{file, "<old>"}, {staging, "<server>"}}},
        {"missing on the server", [&](StationTest& t, Faults& f) {
           local_file(t, f);
           stdfs::remove(t.srv + file);
         }, true, {missing}, {{file, "<old>"}}},
        {"missing on the server and locally", [&](StationTest& t, Faults&) { stdfs::remove(t.srv + file); }, true,
         {missing}, {}},
        {"an empty server file", [&](StationTest& t, Faults& f) {
           local_file(t, f);
           t.put_server(file, "");
         }, true, {wait, copy_error, wait}, {{file, "<old>"}}},
        {"the staging name cannot be cleared",
         [&](StationTest& t, Faults& f) {
           local_file(t, f);
           t.put_local(staging, "earlier");
           f.undeletable.insert("l/" + std::string(staging));
         },
         true, {wait, kCannotUpdate, wait}, {{file, "<old>"}, {staging, "earlier"}}},
    };
    for (const auto& c : cases) {
      check(c, file, routine);
      put_server(file, server_bytes(file));
    }
  }
}

TEST_F(RefreshTest, OutsideLinuxTheConsoleExecutableIsSivredWithTheDrive) {
  // Outside Linux the routine copies sivred.exe through the drive prefix into sivred_novo.exe.
  G().VLINUX = false;
  put_server("sivred.exe", "dos build");
  EXPECT_FALSE(refresh(sivre::ATUALIZA_SIVRED_EXE));
  EXPECT_EQ(local(), (Files{{"sivred_novo.exe", "dos build"}}));
  // Removing the N: entry makes the server unreachable through the drive path, so the lookup fails
  // and the program ends.
  stdfs::remove("N:");
  EXPECT_TRUE(refresh(sivre::ATUALIZA_SIVRED_EXE));
  EXPECT_EQ(shown(), (Strings{"Nao Achou no Servidor \"" + server_path("sivred.exe") + "\""}));
}

// Through the update step: the order of the routines and what a fatal one stops.
TEST_F(StationTest, AModuleMissingOnTheServerIsPassedOverSilently) {
  put_all_local_equal();
  // Every other executable is local and equal; the four modules are stale, and sivrefol.exe is
  // also missing on the server.
  for (const char* m : {"sivrefis.exe", "sivreiex.exe", "sivrepro.exe", "sivrefol.exe"}) put_local(m, kOld);
  stdfs::remove(srv + "sivrefol.exe");
  EXPECT_FALSE(run());
  // Only the three modules present on the server show the wait message, and the missing one is
  // passed over without a word.
  EXPECT_EQ(shown(), (Strings{wait_message("sivrefis.exe"), wait_message("sivreiex.exe"), wait_message("sivrepro.exe")}));
  EXPECT_EQ(read_file("l/sivrefol.exe"), kOld);
  EXPECT_EQ(read_file("l/sivrepro.exe"), server_bytes("sivrepro.exe"));
}

TEST_F(StationTest, AWindowsExecutableMissingOnTheServerStopsBeforeTheModules) {
  for (const char* m : {"sivrefis.exe", "sivreiex.exe", "sivrepro.exe", "sivrefol.exe"}) put_local(m, kOld);
  stdfs::remove(srv + "sivrew.exe");
  // A Windows executable missing on the server ends the run after the main program and the console
  // executable, before any module is touched.
  EXPECT_TRUE(run());
  EXPECT_EQ(shown(), (Strings{wait_message("scolinux"), wait_message("sivrel"),
                              "Nao Achou no Servidor \"" + server_path("sivrew.exe") + "\""}));
  EXPECT_EQ(read_file("l/sivrefis.exe"), kOld);
  EXPECT_TRUE(present("l/scolinux"));
  EXPECT_TRUE(present("l/sivrel_novo"));
}

}  // namespace
