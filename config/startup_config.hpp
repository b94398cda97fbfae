#pragma once

namespace sivre {

// The start-up's configuration step: true, or the program ends.
bool LER_ARQ_CRIPTOGRAFADO_E_ESTACAO_OK();

}  // namespace sivre
