#include "config/form.hpp"

namespace sivre {

// Placeholders until the configuration form is written.
bool CRIA_SIVRE_INI(std::string_view) { return false; }
bool C001() { return true; }
bool C002() { return true; }
bool C003() { return true; }

}  // namespace sivre
