#pragma once
#include <cstdint>
#include <string_view>

namespace sivre {

// A double-line box with a drop shadow, and a 40-cell progress gauge.
void G_CAIXA(int W_Y1, int W_X1, int W_Y2, int W_X2);
// The current value and the total are counts, so the percentage is worked out exactly.
void G_GAUGE(int WLINBARR, int WCOLBARR, std::string_view WCARBARR, std::string_view WCORBARR,
             std::string_view WCORPRE, std::int64_t WPOSATL, std::int64_t WPOSTOT);

}  // namespace sivre
