#pragma once
#include <string_view>

namespace sivre {

// The configuration form: true once its save step has run, false when left with Esc.
bool CRIA_SIVRE_INI(std::string_view ignored);
bool C001();
bool C002();
bool C003();

}  // namespace sivre
