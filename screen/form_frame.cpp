#include "screen/form_frame.hpp"

namespace sivre {

// Placeholders until the form frame routines are written.
void G_TELA(std::string_view, std::string_view) {}
void G_LIMPA() {}
void G_BARHLP(int, std::string_view) {}
bool G_F2NAO() { return true; }
bool G_CONSTR(std::string_view) { return true; }

}  // namespace sivre
