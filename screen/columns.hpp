#pragma once
#include <cstddef>
#include <string_view>

namespace sivre {

// Start column of a text centred by length L as 39 - L/2, truncated toward
// zero (G_ERRO, G_CENTRA, G_TELA). From 80 characters on that lies left of
// column 0 and nothing would show, so such a text starts at column 0.
int error_start_column(std::size_t length);

// Start column of G_MENS: 40 - T/2 for the text without its leading blanks,
// tabs, line feeds and carriage returns and its trailing blanks; never below 0.
int message_start_column(std::string_view text);

}  // namespace sivre
