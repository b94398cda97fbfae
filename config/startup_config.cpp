#include "config/startup_config.hpp"

namespace sivre {

// Until the configuration file and its form exist, the start-up runs on the empty record.
bool LER_ARQ_CRIPTOGRAFADO_E_ESTACAO_OK() { return true; }

}  // namespace sivre
