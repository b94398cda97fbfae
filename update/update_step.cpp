#include "update/update_step.hpp"

#include "launch/globals.hpp"

namespace sivre {

// Until the update subsystem exists: only the directory normalisation the launch needs.
void ATUALIZA_SIVRECON_E_SIVREWIN() {
  auto& g = G();
  if (g.WDIRETORIO.empty() || g.WDIRETORIO.back() != '/') g.WDIRETORIO += '/';
}

}  // namespace sivre
