#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "build_settings.hpp"
#include "globals/globals.hpp"
#include "launch/startup.hpp"
#include "platform/base/runtime_settings.hpp"
#include "platform/base/text.hpp"
#include "platform/process/shell.hpp"
#include "platform/terminal/field_reader.hpp"
#include "support/file_fixtures.hpp"
#include "support/temp_dir.hpp"
#include "support/test_console.hpp"

namespace fs = std::filesystem;
using sivre::G;
using testing_support::read_file;
using testing_support::TestConsole;

namespace {

// A script that writes its arguments, NUL-separated, next to itself: under a
// temporary name first, renamed when whole, so the file is never seen half written.
fs::path recording_script(const fs::path& dir, const std::string& name) {
  const fs::path script = dir / name;
  std::ofstream(script) << "#!/bin/sh\nprintf '%s\\0' \"$@\" > \"$0.args.tmp\" && mv \"$0.args.tmp\" \"$0.args\"\n";
  fs::permissions(script, fs::perms::owner_all);
  return script;
}

// Waits for a file that another process makes, for as long as a loaded machine may need.
bool appears(const fs::path& p) {
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!fs::exists(p)) {
    if (std::chrono::steady_clock::now() > give_up) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

using testing_support::TempDir;

TEST(Wpar13, TokenAndEveryFieldFollowedByTheSeparator) {
  TestConsole t;
  G().V_DBF_OU_BD = "B";
  struct Case {
    std::string c1, c2, c3, dir, kind, expect_after_token;
  } cases[] = {
      {"", "", "", "/opt/app/", "E", "-=/-=/-=/-=//opt/app/-=/E-=/"},
      {"a", "b b", "c", "/x/", "S", "-=/a-=/b b-=/c-=//x/-=/S-=/"},
      {"", "-=/", "", "/", "", "-=/-=/-=/-=/-=//-=/-=/"},  // values go unchanged, separators too
      {"'q'", "$(x)", "`y`", "/d i r/", " ", "-=/'q'-=/$(x)-=/`y`-=//d i r/-=/ -=/"},
  };
  for (const auto& c : cases) {
    G().W_VALOR_LEVADO_1 = c.c1;
    G().W_VALOR_LEVADO_2 = c.c2;
    G().W_VALOR_LEVADO_3 = c.c3;
    G().WDIRETORIO = c.dir;
    G().W_SERVIDOR_OU_ESTACAO = c.kind;
    EXPECT_EQ(sivre::main_program_argument(), std::string(settings::CHAVE_ACESSO_BD) + c.expect_after_token);
  }
  G().V_DBF_OU_BD = "D";
  EXPECT_EQ(sivre::main_program_argument().substr(0, 8), settings::CHAVE_ACESSO_DBF);
}

TEST(Launch, LinuxRunsScolinuxFromTheCurrentDirectoryWithOneQuotedArgument) {
  TestConsole t;
  G().WDIRETORIO = "/it's here/";
  G().W_SERVIDOR_OU_ESTACAO = "E";
  t.console.set_pos(5, 5);
  t.console.write("kept");
  const auto before = t.console.model().cells();
  t.shell.on_run = [&](const std::string&) { t.console.clear(); };  // the program's screen is gone meanwhile
  EXPECT_THROW(sivre::launch_main_program(), sivre::ProgramEnd);
  ASSERT_EQ(t.shell.commands.size(), 1u);
  EXPECT_EQ(t.shell.commands[0], "./scolinux " + platform::shell_quote(G().WPAR13));
  EXPECT_EQ(G().WPAR13, sivre::main_program_argument());
  EXPECT_EQ(t.console.model().cells(), before);  // restored
  EXPECT_EQ(t.clock.slept, 0);                   // no tone on Linux
  EXPECT_EQ(t.backend.bells + t.backend.tones, 0);
}

// The shell cannot start: the error on the restored screen's status row, then the
// end, the screen as it was. A main program that the shell cannot find is the
// shell's to tell.
TEST(Launch, AShellThatCannotStartIsToldOnTheStatusRowOfTheRestoredScreen) {
  platform::PosixShell real_shell;
  TestConsole t(&real_shell);
  TempDir dir;  // no scolinux here
  G().W_VALOR_LEVADO_1 = std::string(140'000, 'x');  // longer than one argument may be
  t.console.write_at(5, 5, "kept");
  const auto before = t.console.model().cells();
  EXPECT_THROW(sivre::launch_main_program(), sivre::ProgramEnd);
  EXPECT_EQ(t.backend.status_texts,
            std::vector<std::string>{"Nao Conseguiu Executar \"./scolinux\": Argumento Longo Demais"});
  EXPECT_EQ(t.console.model().cells(), before);

  t.backend.status_texts.clear();
  G().W_VALOR_LEVADO_1.clear();
  EXPECT_THROW(sivre::launch_main_program(), sivre::ProgramEnd);
  EXPECT_TRUE(t.backend.status_texts.empty());
}

// A shell that cannot be started, for the reason the system gives.
class UnstartableShell : public platform::ShellRunner {
 public:
  explicit UnstartableShell(int error) : error_(error) {}
  int run(const std::string&) override { return -error_; }

 private:
  int error_;
};

// The reason in the user's words; where the shell itself is missing or cannot be
// run, the text names the shell, not the main program it was to start.
TEST(Launch, WhyTheShellCouldNotStartIsToldInPortuguese) {
  const std::string program = "Nao Conseguiu Executar \"./scolinux\": ";
  const std::string shell = "Nao Conseguiu Executar o Shell \"/bin/sh\": ";
  const struct {
    int error;
    std::string text;
  } cases[] = {
      {E2BIG, program + "Argumento Longo Demais"},
      {ENOMEM, program + "Memoria Insuficiente"},
      {EAGAIN, program + "Limite de Processos Atingido"},
      {ENOENT, shell + "Arquivo Nao Encontrado"},
      {ENOTDIR, shell + "Arquivo Nao Encontrado"},
      {EACCES, shell + "Arquivo Nao Executavel"},
      {ENOEXEC, shell + "Arquivo Nao Executavel"},
      {EIO, program + "Erro do Sistema " + std::to_string(EIO)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    UnstartableShell unstartable(c.error);
    TestConsole t(&unstartable);
    EXPECT_THROW(sivre::launch_main_program(), sivre::ProgramEnd);
    EXPECT_EQ(t.backend.status_texts, std::vector<std::string>{c.text});
  }
}

TEST(Launch, ConsoleVariantOutsideLinuxRunsTheLocalPathThenTones) {
  TestConsole t;
  G().VLINUX = false;
  G().W_DOS_OU_WINDOWS = "D";
  G().W_ARQ_LOCAL = "/c dir/sivrecon.exe";
  EXPECT_THROW(sivre::launch_main_program(), sivre::ProgramEnd);
  ASSERT_EQ(t.shell.commands.size(), 1u);
  EXPECT_EQ(t.shell.commands[0], "'/c dir/sivrecon.exe' " + platform::shell_quote(G().WPAR13));
  EXPECT_EQ(G().WCOMANDO, t.shell.commands[0]);
  EXPECT_EQ(t.clock.slept, 54);  // 900 Hz for one tick
}

TEST(Launch, WindowsVariantStartsHiddenWithoutWaitingThenTones) {
  TestConsole t;
  TempDir dir;
  G().VLINUX = false;
  G().W_DOS_OU_WINDOWS = "W";
  G().WDIRETORIO = "/w $(touch boom)/";
  const fs::path script = recording_script(dir.dir(), "sivrewin.exe");
  G().W_ARQ_LOCAL = script.string();
  EXPECT_THROW(sivre::launch_main_program(), sivre::ProgramEnd);
  EXPECT_TRUE(t.shell.commands.empty());  // not through the terminal's shell run
  EXPECT_EQ(t.clock.slept, 54);
  // The hidden command runs on its own; wait until it has written what it got.
  const fs::path args = script.string() + ".args";
  ASSERT_TRUE(appears(args));
  EXPECT_EQ(read_file(args), G().WPAR13 + std::string(1, '\0'));
  EXPECT_FALSE(fs::exists(dir.dir() / "boom"));
}

TEST(Myrun, RunsThroughTheInterpreterHiddenAndReportsTheStatus) {
  TempDir dir;
  const fs::path out = dir.dir() / "out";
  EXPECT_TRUE(sivre::MYRUN("echo visible; tty > '" + out.string() + "' 2>&1; exit 0", true));
  EXPECT_EQ(read_file(out), "not a tty\n");  // no terminal, standard streams on /dev/null
  EXPECT_FALSE(sivre::MYRUN("exit 3", true));
  EXPECT_TRUE(sivre::MYRUN("exit 3", false));  // not waited for: nothing to report
}

TEST(Startup, PlatformFlagsAndRunTimeSettings) {
  TestConsole t;
  sivre::reset_globals();
  sivre::set_platform_flags();
  EXPECT_TRUE(G().VLINUX);
  EXPECT_EQ(G().W_BARRA_LINUX_WIN, "/");
  EXPECT_EQ(G().V_DBF_OU_BD, settings::EDICAO);
  EXPECT_EQ(G().W_DOS_OU_WINDOWS, platform::upper(settings::VARIANTE.substr(0, 1)) == "D" ? "D" : "W");

  sivre::PREPARA_AMBIENTE();
  const auto& fields = platform::field_reader_settings();
  EXPECT_TRUE(fields.field_colours);
  EXPECT_TRUE(fields.esc_ends_form);
  EXPECT_FALSE(fields.row0_notices);
  EXPECT_FALSE(fields.form_bell);
  EXPECT_FALSE(platform::runtime().exact);
  EXPECT_TRUE(fields.leave_full_field);
  EXPECT_FALSE(fields.delimiters);
  // The program's comparison is now prefix equality.
  EXPECT_TRUE(platform::text_equal("SE", "S"));
  EXPECT_FALSE(platform::text_equal("S", "SE"));
  EXPECT_TRUE(platform::text_equal("abc", ""));
  EXPECT_FALSE(platform::text_equal("", "S"));
  EXPECT_FALSE(platform::exact_equal("SE", "S"));
}

}  // namespace
