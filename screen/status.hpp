#pragma once
#include <string>
#include <string_view>

namespace sivre {

// Status-row messages and questions (row 24), and the message line on row 23.
void G_ERRO(std::string_view W_ERRO1);
void G_MENS(std::string_view W_MENS1, bool WBEEP = false);
bool G_CONF(std::string_view W_CONF1);
void G_CENTRA(std::string_view W_CENT1);
std::string G_MESS(std::string_view W_MESS1);

}  // namespace sivre
