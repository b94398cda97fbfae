#pragma once
#include <cstdint>

namespace platform {

// Glyph of a code page 437 byte. Control codes map to their graphic glyphs,
// so no cell can ever send a control character to the terminal.
char32_t cp437_to_unicode(std::uint8_t code);

// Code page 437 byte for a Unicode character, or -1 when the page has none.
int unicode_to_cp437(char32_t ch);

}  // namespace platform
