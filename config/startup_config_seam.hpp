#pragma once
#include <functional>
#include <string_view>

namespace sivre::startup_config_seam {

// What the configuration step calls for the form and for its message. They
// default to CRIA_SIVRE_INI and G_ERRO; unit tests put stand-ins here.
extern std::function<bool(std::string_view)> form;
extern std::function<void(std::string_view)> error;
// Back to CRIA_SIVRE_INI and G_ERRO.
void reset();

}  // namespace sivre::startup_config_seam
