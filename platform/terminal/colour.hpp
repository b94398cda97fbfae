#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Attribute: the low byte is the PC text attribute (bits 0-2 foreground,
// 3 bright, 4-6 background, 7 blink); bit 8 marks an underlined attribute.
using Attr = std::uint16_t;
inline constexpr Attr kUnderline = 0x100;

// The ordered attributes of a colour setting: standard, enhanced, border,
// background, unselected, then any further pairs a string gave.
struct ColourSetting {
  std::vector<Attr> attrs{0x07, 0x70, 0x00, 0x00, 0x70};

  Attr standard() const { return attrs[0]; }
  Attr enhanced() const { return attrs[1]; }
  Attr unselected() const { return attrs[4]; }
};

// Applies a colour string to the setting, pair by pair.
void apply_colour(ColourSetting& setting, std::string_view colours);

// The canonical string of every attribute; applying it restores the setting exactly.
std::string colour_string(const ColourSetting& setting);

// Canonical text of one attribute ("W+/B").
std::string attr_string(Attr attr);

}  // namespace platform
