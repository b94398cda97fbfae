#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace sivre {

// Start column of a text centred by length L as 39 - L/2, truncated toward zero
// (the error and question lines, G_CENTRA, the title row). From 80 characters on
// that lies left of column 0 and nothing would show, so such a text starts at column 0.
int centred_start_column(std::size_t length);

// Start column of G_MENS: 40 - T/2 for the text without its leading blanks,
// tabs, line feeds and carriage returns and its trailing blanks; never below 0.
int message_start_column(std::string_view text);

// Status-row messages and questions (row 24), and the message line on row 23.
void G_ERRO(std::string_view W_ERRO1);
void G_MENS(std::string_view W_MENS1, bool WBEEP = false);
bool G_CONF(std::string_view W_CONF1);
void G_CENTRA(std::string_view W_CENT1);
std::string G_MESS(std::string_view W_MESS1);

}  // namespace sivre
