#include "update/refresh.hpp"

#include <cstdint>
#include <optional>

#include "globals/globals.hpp"
#include "platform/terminal/console.hpp"
#include "platform/files/files.hpp"
#include "screen/status.hpp"
#include "update/file_data.hpp"

namespace sivre {
namespace {

namespace fs = platform::fs;

const char* const kNaoConseguiu = "Nao Conseguiu Atualizar, reinicie o computador e tente novamente";

std::string quoted(const std::string& s) { return "\"" + s + "\""; }

// One executable of the family: its names and how the routine treats it.
struct Membro {
  std::string arquivo, novo, old;  // old empty: no exchange
  bool servidor_sem_drive = false;  // looked up at WDIR_SERVIDOR directly
};

void atualiza(const Membro& m) {
  const auto& g = G();
  const bool modulo = !m.old.empty();
  // Own working copies of the update globals.
  const std::string W_SIVRECON = m.arquivo;
  const std::string W_ARQ_LOCAL = g.WDIRETORIO + W_SIVRECON;
  const std::string W_ARQ_SERVIDOR = m.servidor_sem_drive ? g.WDIR_SERVIDOR + W_SIVRECON
                                                          : g.WLETRAMAPEAMENTO + ":" + g.WDIR_SERVIDOR + W_SIVRECON;
  const std::string W_ARQ_NOVO_LOCAL = g.WDIRETORIO + m.novo;
  const std::string W_ARQ_OLD_LOCAL = modulo ? g.WDIRETORIO + m.old : std::string();
  std::int64_t W_TOTAL_BYTES = 0;
  std::optional<std::int64_t> W_TAM_LOCAL, W_TAM_SERVIDOR;
  std::optional<platform::Date> WDATAESTACAO, WDATASERVIDOR;
  std::optional<std::string> WHORAESTACAO, WHORASERVIDOR;
  std::string WATUAL = "N";

  auto le_servidor = [&] {
    DADOS_DO_ARQUIVO(W_ARQ_SERVIDOR, W_TAM_SERVIDOR, WDATASERVIDOR, WHORASERVIDOR);
    W_TOTAL_BYTES = W_TAM_SERVIDOR.value_or(0);
  };

  if (modulo) {
    const std::string WCONTINUA = fs::exists(W_ARQ_SERVIDOR) ? "S" : "N";
    if (WCONTINUA == "N") {
      G_MENS(" ");
      return;
    }
    le_servidor();
    if (fs::exists(W_ARQ_LOCAL)) {
      DADOS_DO_ARQUIVO(W_ARQ_LOCAL, W_TAM_LOCAL, WDATAESTACAO, WHORAESTACAO);
      if (files_differ(WDATAESTACAO, WHORAESTACAO, W_TAM_LOCAL, WDATASERVIDOR, WHORASERVIDOR, W_TAM_SERVIDOR))
        WATUAL = "S";
    } else {
      WATUAL = "S";
    }
  } else {
    const bool tem_local = fs::exists(W_ARQ_LOCAL);
    if (tem_local) DADOS_DO_ARQUIVO(W_ARQ_LOCAL, W_TAM_LOCAL, WDATAESTACAO, WHORAESTACAO);
    else WATUAL = "S";
    if (!fs::exists(W_ARQ_SERVIDOR)) {
      G_ERRO("Nao Achou no Servidor " + quoted(W_ARQ_SERVIDOR));
      end_program();
    }
    le_servidor();
    if (tem_local &&
        files_differ(WDATAESTACAO, WHORAESTACAO, W_TAM_LOCAL, WDATASERVIDOR, WHORASERVIDOR, W_TAM_SERVIDOR))
      WATUAL = "S";
  }

  if (WATUAL == "S") {
    G_MENS("Espere, Atualizando " + quoted(W_SIVRECON));
    platform::con().flush();  // seen while the copy runs

    if (fs::exists(W_ARQ_NOVO_LOCAL)) fs::remove(W_ARQ_NOVO_LOCAL);
    if (fs::exists(W_ARQ_NOVO_LOCAL)) {
      G_ERRO(kNaoConseguiu);
      end_program();
    }

    // Flushed to disk before it can be renamed to the name in use.
    const std::int64_t WBYTES = fs::copy(W_ARQ_SERVIDOR, W_ARQ_NOVO_LOCAL, fs::Sync::yes);
    if (WBYTES != W_TOTAL_BYTES || WBYTES == 0) {
      G_ERRO("Erro Ao Copiar o Arquivo " + quoted(W_ARQ_SERVIDOR));
      if (fs::exists(W_ARQ_NOVO_LOCAL)) fs::remove(W_ARQ_NOVO_LOCAL);
      end_program();
    }

    if (modulo) {
      if (fs::exists(W_ARQ_LOCAL)) {
        if (fs::rename(W_ARQ_LOCAL, W_ARQ_OLD_LOCAL)) {
          if (fs::rename(W_ARQ_NOVO_LOCAL, W_ARQ_LOCAL)) {
            fs::remove(W_ARQ_OLD_LOCAL);
          } else {
            G_ERRO("Erro Ao Renomear o Arquivo " + quoted(W_ARQ_NOVO_LOCAL) + " para " + W_ARQ_LOCAL);
            fs::rename(W_ARQ_OLD_LOCAL, W_ARQ_LOCAL);
          }
        } else {
          G_ERRO("Erro Ao Renomear o Arquivo " + quoted(W_ARQ_LOCAL) + " para " + W_ARQ_OLD_LOCAL);
        }
      } else if (!fs::rename(W_ARQ_NOVO_LOCAL, W_ARQ_LOCAL)) {
        G_ERRO("Erro Ao Renomear o Arquivo " + quoted(W_ARQ_NOVO_LOCAL) + " para " + W_ARQ_LOCAL);
      }
    }
  }
  G_MENS(" ");
}

}  // namespace

void ATUALIZA_SIVRED_EXE() {
  const bool linux_build = G().VLINUX;
  atualiza(Membro{linux_build ? "sivrel" : "sivred.exe", linux_build ? "sivrel_novo" : "sivred_novo.exe", "",
                  linux_build});
}

void ATUALIZA_SIVREW_EXE() { atualiza(Membro{"sivrew.exe", "sivrew_novo.exe", "", false}); }

void ATUALIZA_SIVREFIS_ETC_EXE(const std::string& WPAR) {
  const char* nome = WPAR == "sfis" ? "sivrefis" : WPAR == "siex" ? "sivreiex" : WPAR == "spro" ? "sivrepro"
                   : WPAR == "sfol" ? "sivrefol" : nullptr;
  if (!nome) return;  // only the four module codes are ever passed
  const std::string n = nome;
  atualiza(Membro{n + ".exe", n + "_novo.exe", n + "_old.exe", false});
}

}  // namespace sivre
