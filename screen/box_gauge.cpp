#include "screen/box_gauge.hpp"

#include <cstdio>
#include <string>

#include "globals/globals.hpp"
#include "platform/terminal/console.hpp"
#include "platform/terminal/screen_model.hpp"

namespace sivre {

using platform::con;

void G_CAIXA(int W_Y1, int W_X1, int W_Y2, int W_X2) {
  con().set_colour(G().VCOR_MENU);
  con().clear(W_Y1, W_X1, W_Y2, W_X2);
  con().set_pos(W_Y1, W_X1);
  con().box(W_Y1, W_X1, W_Y2, W_X2, platform::kFrameDouble);
  // Only the standard pair of the shadow colour is given; the others stay the box's.
  con().set_colour(G().VCOR_FMENU);
  con().clear(W_Y2 + 1, W_X1 + 2, W_Y2 + 1, W_X2 + 2);
  con().set_pos(W_Y2 + 1, W_X1 + 2);
  int W_C1 = W_Y1 + 1;
  const int W_C2 = W_Y2 - W_Y1;
  for (int W_C3 = 1; W_C3 <= W_C2; ++W_C3) {
    con().set_pos(W_C1, W_X2 + 1);
    ++W_C1;
    con().write("  ");
  }
  con().set_colour(G().VCOR_MENU);
}

namespace {

// The current value over the total in hundredths, rounded half away from zero;
// 0 for a total of 0. Worked in integers so 0.29 x 100 is 29, not 28.999...
__int128 hundredths(std::int64_t current, std::int64_t total) {
  if (total == 0) return 0;
  const bool negative = (current < 0) != (total < 0);
  const __int128 num = static_cast<__int128>(current < 0 ? -static_cast<__int128>(current) : current) * 100;
  const __int128 den = total < 0 ? -static_cast<__int128>(total) : total;
  const __int128 h = (2 * num + den) / (2 * den);
  return negative ? -h : h;
}

// The number right-aligned in three characters, or three asterisks when it does not fit.
std::string three_wide(__int128 n) {
  if (n < -99 || n > 999) return "***";
  char buf[8];
  std::snprintf(buf, sizeof buf, "%3d", static_cast<int>(n));
  return buf;
}

std::string repeated(std::string_view text, long long times) {
  std::string out;
  if (times <= 0 || text.empty()) return out;
  out.reserve(text.size() * static_cast<std::size_t>(times));
  for (long long i = 0; i < times; ++i) out += text;
  return out;
}

}  // namespace

void G_GAUGE(int WLINBARR, int WCOLBARR, std::string_view WCARBARR, std::string_view WCORBARR,
             std::string_view WCORPRE, std::int64_t WPOSATL, std::int64_t WPOSTOT) {
  __int128 WPERC = 0;
  __int128 WPOSPRE = 0;
  con().set_cursor(false);
  {
    const platform::BufferedOutput together(con());
    con().set_pos(WLINBARR, WCOLBARR);
    con().write(repeated(WCARBARR, 40), WCORBARR);

    WPERC = hundredths(WPOSATL, WPOSTOT);
    WPOSPRE = WPERC * 4 / 10;  // integer part of fraction x 10 x 4, toward zero

    con().set_pos(WLINBARR, WCOLBARR);
    if (WPOSPRE > 0 && !WCARBARR.empty()) {
      // Past the right edge nothing shows, so a huge value is not spelt out cell by cell.
      const long long room = WCOLBARR >= 0 && WCOLBARR <= con().max_col()
                                 ? (con().max_col() + 1 - WCOLBARR + static_cast<long long>(WCARBARR.size()) - 1) /
                                       static_cast<long long>(WCARBARR.size())
                                 : 0;
      const long long times = WPOSPRE < room ? static_cast<long long>(WPOSPRE) : room;
      con().write(repeated(WCARBARR, times), WCORPRE);
    }

    con().set_pos(WLINBARR + 1, WCOLBARR + 17);
    con().write(three_wide(WPERC) + " %", WCORBARR);
  }
  con().set_cursor(true);
  con().flush();
}

}  // namespace sivre
