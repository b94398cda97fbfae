#include "screen/status.hpp"

#include <string>

#include "globals/globals.hpp"
#include "platform/base/text.hpp"
#include "platform/terminal/console.hpp"
#include "platform/terminal/keys.hpp"

namespace sivre {

using platform::con;

namespace {
const std::string blank_row(80, ' ');
constexpr int status_row = 24;
}  // namespace

int centred_start_column(std::size_t length) {
  // 39 - L/2 in halves: (78 - L) / 2, and C++ division truncates toward zero.
  const long long col = (78 - static_cast<long long>(length)) / 2;
  return col < 0 ? 0 : static_cast<int>(col);
}

int message_start_column(std::string_view text) {
  const std::size_t t = platform::trim_right_blanks(platform::trim_left_space(text)).size();
  const long long col = (80 - static_cast<long long>(t)) / 2;
  return col < 0 ? 0 : static_cast<int>(col);
}

void G_ERRO(std::string_view W_ERRO1) {
  const platform::SavedRegion W_ERRO3 = con().save(status_row, 0, status_row, 79);
  const std::string W_ERRO2 = con().colour();
  con().set_colour(G().VCOR_STATUS);
  con().write_at(status_row, 0, blank_row);
  con().write_at(status_row, centred_start_column(W_ERRO1.size()), W_ERRO1);
  con().tone(900, 10);
  con().inkey(4);
  con().restore(status_row, 0, status_row, 79, W_ERRO3);
  con().set_colour(W_ERRO2);
  // The row the error covered goes back to the terminal now, not at the next wait.
  con().flush();
}

void G_MENS(std::string_view W_MENS1, bool WBEEP) {
  if (WBEEP) con().bell();
  const std::string W_MENS2 = con().colour();
  con().set_colour(G().VCOR_STATUS);
  con().write_at(status_row, 0, blank_row);
  const int WWW_A = message_start_column(W_MENS1);
  con().write_at(status_row, WWW_A, W_MENS1);
  con().set_colour(W_MENS2);
  // The caller usually goes on working (a copy), so the message must be on the terminal now.
  con().flush();
}

void G_CENTRA(std::string_view W_CENT1) {
  const int W_CENT2 = centred_start_column(W_CENT1.size());
  con().set_colour(G().VCOR_STATUS);
  con().write_at(status_row, 0, blank_row);
  con().write_at(status_row, W_CENT2, W_CENT1);
  con().set_colour(G().VCOR_PADRAO);
}

bool G_CONF(std::string_view W_CONF1) {
  const platform::SavedRegion W_CONF4 = con().save(status_row, 0, status_row, 79);
  G_CENTRA(std::string(W_CONF1) + " ? (S/N)");
  con().tone(900, 5);
  std::string W_CONF2 = " ";
  while (W_CONF2 != "S" && W_CONF2 != "N") {
    const int code = con().inkey(0);
    // Codes beyond one byte are the terminal layer's own (Alt+letter, mouse, function keys);
    // their low byte can be a letter, yet they are no answer.
    if (code >= 0 && code <= 255) {
      W_CONF2 = std::string(1, platform::upper(static_cast<char>(code & 0xFF)));
    } else {
      W_CONF2 = " ";
    }
    if (code == platform::key::Esc) W_CONF2 = "N";
  }
  const bool W_CONF3 = W_CONF2 == "S";
  con().restore(status_row, 0, status_row, 79, W_CONF4);
  con().flush();
  return W_CONF3;
}

std::string G_MESS(std::string_view W_MESS1) {
  con().set_colour(G().VCOR_PADRAO);
  con().write_at(23, 0, blank_row);
  con().write_at(23, 0, W_MESS1);
  con().set_colour(G().VCOR_MENU);
  return std::string(W_MESS1);
}

}  // namespace sivre
