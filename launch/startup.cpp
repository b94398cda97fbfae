/*
 * Runs the start-up in a fixed order: it empties the globals, sets the platform flags, colours and
 * field-reader switches, then reads the configuration and runs the update step before starting the
 * main program. The main program gets a single argument built from the access token, the three
 * carried values, the directory and the station value. The screen is saved before the main program
 * runs and restored after it. Every path through MAIN ends in end_program, so the ProgramEnd that
 * main() catches is its only way out.
 */
#include "launch/startup.hpp"

#include <cerrno>
#include <string>

#include "build_settings.hpp"
#include "config/startup_config.hpp"
#include "globals/globals.hpp"
#include "platform/base/runtime_settings.hpp"
#include "platform/base/text.hpp"
#include "platform/process/shell.hpp"
#include "platform/process/winshell.hpp"
#include "platform/terminal/console.hpp"
#include "platform/terminal/field_reader.hpp"
#include "screen/status.hpp"
#include "update/update_step.hpp"

namespace sivre {

using platform::con;

namespace {

// Why no shell could be started for the program, in the user's words. Where the
// shell itself is missing or cannot be run, the text names the shell, not the program.
std::string cannot_run_text(const std::string& program, int error) {
  // A null reason marks an error number not listed below; the text then ends in "Erro do Sistema"
  // followed by the number.
  const char* reason = nullptr;
  bool the_shell = false;
  switch (error) {
    case E2BIG: reason = "Argumento Longo Demais"; break;
    case ENOMEM: reason = "Memoria Insuficiente"; break;
    case EAGAIN: reason = "Limite de Processos Atingido"; break;
    case ENOENT:
    case ENOTDIR:
    case ELOOP:
      reason = "Arquivo Nao Encontrado";
      the_shell = true;
      break;
    case EACCES:
    case EPERM:
    case ENOEXEC:
    case ETXTBSY:
      reason = "Arquivo Nao Executavel";
      the_shell = true;
      break;
  }
  // Missing-file and permission errors name the quoted system shell; every other error names the
  // quoted program.
  const std::string what = the_shell ? "o Shell " + platform::quoted(platform::kSystemShell) : platform::quoted(program);
  return "Nao Conseguiu Executar " + what + ": " + (reason ? reason : "Erro do Sistema " + std::to_string(error));
}

}  // namespace

void set_platform_flags() {
  auto& g = G();
  // With VLINUX set here, launch_main_program takes its "./scolinux" branch.
  g.VLINUX = true;
  g.W_BARRA_LINUX_WIN = "/";
  g.V_DBF_OU_BD = std::string(settings::EDICAO);
  // The build letter: "D" gives the console variant, any other letter the Windows one.
  const char letter = settings::VARIANTE.empty() ? 'D' : platform::upper(settings::VARIANTE[0]);
  // An empty VARIANTE counts as 'D', and a lower-case 'd' is upper-cased first, so it also gives
  // "D".
  g.W_DOS_OU_WINDOWS = letter == 'D' ? "D" : "W";
}

void set_colour_set() {
  auto& g = G();
  g.VCOR_PADRAO = "w+/b,w+/3";
  g.VCOR_MENU = "w+/3,w+/n";
  g.VCOR_FMENU = "w+/n";
  g.VCOR_STATUS = "w+/3";
}

void PREPARA_AMBIENTE() {
  auto& fields = platform::field_reader_settings();
  fields.field_colours = true;
  fields.esc_ends_form = true;
  fields.row0_notices = false;
  fields.form_bell = false;
  // Turning exact off makes text_equal compare by prefix for the rest of the run.
  platform::runtime().exact = false;
  fields.leave_full_field = true;
  fields.delimiters = false;
}

void MAIN() {
  auto& g = G();
  // This must come before set_platform_flags, because it would wipe the flags. `g` stays valid
  // because the same object is assigned over.
  reset_globals();
  set_platform_flags();

  con().clear();
  con().set_pos(0, 0);

  set_colour_set();
  con().set_colour("\"W+/G+\"");

  PREPARA_AMBIENTE();

  g.WDIRETORIO.clear();
  g.W_SERVIDOR_OU_ESTACAO.clear();
  g.W_IP_SERVIDOR.clear();
  g.WLETRAMAPEAMENTO.clear();
  g.WCOMPARTILHAMENTO.clear();
  g.WDIR_SERVIDOR.clear();
  g.WMANTERMAPEAMENTO.clear();
  g.W_VALOR_LEVADO_1.clear();
  g.W_VALOR_LEVADO_2.clear();
  g.W_VALOR_LEVADO_3.clear();

  // A failed read throws through end_program, so neither the update nor the launch runs.
  if (!LER_ARQ_CRIPTOGRAFADO_E_ESTACAO_OK()) end_program();
  ATUALIZA_SIVRECON_E_SIVREWIN();
  launch_main_program();
}

std::string main_program_argument() {
  const auto& g = G();
  const std::string_view token = dbf_edition() ? settings::CHAVE_ACESSO_DBF : settings::CHAVE_ACESSO_BD;
  const std::string sep = "-=/";
  std::string argument(token);
  // Each value is followed by the separator, so empty values leave adjacent separators. With a
  // token T, carried values "A", "" and "C", directory "/x" and station "S", the result is
  // T-=/A-=/-=/C-=//x-=/S-=/.
  argument += sep + g.W_VALOR_LEVADO_1 + sep + g.W_VALOR_LEVADO_2 + sep + g.W_VALOR_LEVADO_3 + sep;
  argument += g.WDIRETORIO + sep + g.W_SERVIDOR_OU_ESTACAO + sep;
  return argument;
}

void launch_main_program() {
  auto& g = G();
  // Saved before any shell runs, so the main program's output is wiped by the restore below.
  const platform::SavedRegion screen = con().save_all();
  g.WPAR13 = main_program_argument();
  std::string program;
  int status = 0;
  if (g.VLINUX) {
    program = "./scolinux";
    // The argument is shell-quoted so that it reaches the program as one word, whatever it holds.
    status = con().run_shell(program + " " + platform::shell_quote(g.WPAR13));
  } else {
    program = g.W_ARQ_LOCAL;
    g.WCOMANDO = platform::shell_quote(g.W_ARQ_LOCAL) + " " + platform::shell_quote(g.WPAR13);
    if (g.W_DOS_OU_WINDOWS == "D") status = con().run_shell(g.WCOMANDO);
    else MYRUN(g.WCOMANDO, false);
    con().tone(900, 1);
  }
  con().restore_all(screen);
  // The shell tells when it cannot start the main program; when the shell itself
  // cannot be started, the telling is ours, on the restored screen.
  if (status < 0) G_ERRO(cannot_run_text(program, -status));
  // Reached whatever the status was, so the launcher ends after the main program returns.
  end_program();
}

bool MYRUN(const std::string& CCOMANDO, bool W_ESPERA_EXECUTAR) {
  auto shell = platform::create_object("WScript.Shell");
  // A missing shell object counts as -1, so the function is true only when RUN gives 0. The
  // command goes through %comspec% /c with window style 0.
  const int result = shell ? shell->RUN("%comspec% /c " + CCOMANDO, 0, W_ESPERA_EXECUTAR) : -1;
  // Releases the object before returning, on both outcomes.
  shell.reset();
  return result == 0;
}

}  // namespace sivre
