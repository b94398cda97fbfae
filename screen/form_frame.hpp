#pragma once
#include <string>
#include <string_view>

namespace sivre {

// The form's title row, frame, key-help line and field routines.
void G_TELA(std::string_view WAA, std::string_view WBB);
void G_LIMPA();
void G_BARHLP(int WBARRA, std::string_view WAA = {});
bool G_F2NAO();
bool G_CONSTR(std::string_view WAA);

}  // namespace sivre
