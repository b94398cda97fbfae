#include "screen/box_gauge.hpp"

namespace sivre {

// Placeholders until the box and gauge are written.
void G_CAIXA(int, int, int, int) {}
void G_GAUGE(int, int, std::string_view, std::string_view, std::string_view, double, double) {}

}  // namespace sivre
