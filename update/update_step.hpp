#pragma once

namespace sivre {

// The update step of the start-up.
void ATUALIZA_SIVRECON_E_SIVREWIN();

}  // namespace sivre
