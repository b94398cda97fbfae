#include "screen/status.hpp"

namespace sivre {

// Placeholders until the status-row routines are written.
void G_ERRO(std::string_view) {}
void G_MENS(std::string_view, bool) {}
bool G_CONF(std::string_view) { return false; }
void G_CENTRA(std::string_view) {}
std::string G_MESS(std::string_view W_MESS1) { return std::string(W_MESS1); }

}  // namespace sivre
