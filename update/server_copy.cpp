#include "update/server_copy.hpp"

#include "globals/globals.hpp"
#include "platform/base/text.hpp"
#include "platform/files/files.hpp"
#include "platform/terminal/console.hpp"
#include "screen/status.hpp"

namespace sivre {

namespace fs = platform::fs;
using platform::quoted;

void end_unless_on_server(const std::string& W_ARQ_SERVIDOR) {
  if (fs::exists(W_ARQ_SERVIDOR)) return;
  G_ERRO("Nao Achou no Servidor " + quoted(W_ARQ_SERVIDOR));
  end_program();
}

void copy_from_server(const std::string& W_SIVRECON, const std::string& W_ARQ_SERVIDOR, const std::string& target,
                      std::int64_t W_TOTAL_BYTES) {
  G_MENS("Espere, Atualizando " + quoted(W_SIVRECON));
  platform::con().flush();  // seen while the copy runs

  if (fs::exists(target)) fs::remove(target);
  if (fs::exists(target)) {
    G_ERRO("Nao Conseguiu Atualizar, reinicie o computador e tente novamente");
    end_program();
  }

  // Flushed to disk before it takes the name: a staging copy is renamed to the
  // name in use, and a copy with the server's size and time is never fetched again,
  // so after a power cut it must hold the server's bytes, not a hole. Until then the
  // bytes stand under a temporary name of their own, so that no other start runs or
  // stamps half a copy and a signal leaves nothing behind.
  const std::int64_t WBYTES = fs::copy(W_ARQ_SERVIDOR, target, fs::Sync::yes);
  if (WBYTES != W_TOTAL_BYTES || WBYTES == 0) {
    G_ERRO("Erro Ao Copiar o Arquivo " + quoted(W_ARQ_SERVIDOR));
    if (fs::exists(target)) fs::remove(target);
    end_program();
  }
}

}  // namespace sivre
