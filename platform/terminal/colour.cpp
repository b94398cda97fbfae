/*
 * Turns colour strings (comma-separated pairs such as "W+/B") into PC text attributes and back.
 * parse_pair walks one pair with a PairState that letters, digits and slashes update; apply_colour
 * splits the string and stores each parsed pair by position. attr_string rebuilds text that
 * parse_pair reads back to the same attribute.
 */
#include "platform/terminal/colour.hpp"

#include <cctype>

namespace platform {
namespace {

// What a pair has set so far; side() is the colour that letters and digits change, the foreground
// until a '/' or 'I'.
struct PairState {
  int fg = 0, bg = 0;
  bool bright = false, blink = false, underline = false;
  bool on_background = false;
  int slashes = 0;

  int& side() { return on_background ? bg : fg; }
  Attr attr() const {
    // Packs as the PC attribute does: "W+/B" gives 7 | 0x08 | (1 << 4) = 0x1F.
    Attr a = static_cast<Attr>((fg & 7) | (bright ? 0x08 : 0) | ((bg & 7) << 4) | (blink ? 0x80 : 0));
    return underline ? a | kUnderline : a;
  }
};

// Returns false when the pair holds nothing the notation knows.
bool parse_pair(std::string_view pair, Attr& out) {
  PairState st;
  int known = 0;
  for (std::size_t i = 0; i < pair.size(); ++i) {
    const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(pair[i])));
    switch (c) {
      case 'N': st.side() = 0; break;
      case 'B': st.side() |= 1; break;
      case 'G': st.side() |= 2; break;
      case 'R': st.side() |= 4; break;
      case 'W': st.side() = 7; break;
      case '+': st.bright = true; break;
      case '*': st.blink = true; break;
      case 'I': st.fg = 0; st.bg = 7; st.on_background = true; break;
      case 'X': st.fg = 0; st.bg = 0; break;
      case 'U': st.side() = 1; st.underline = true; break;
      case '/':
        if (++st.slashes == 1) {
          st.on_background = true;
        } else {
          // A second '/' moves the background colour to the foreground; later letters still change
          // the background.
          st.fg = st.bg;
          st.bg = 0;
        }
        break;
      default:
        if (std::isdigit(static_cast<unsigned char>(c))) {
          unsigned value = 0;
          while (i < pair.size() && std::isdigit(static_cast<unsigned char>(pair[i]))) {
            // The modulo keeps the value in 0..15 however many digits come: "17" gives (1 * 10 +
            // 7) % 16 = 1.
            value = (value * 10 + static_cast<unsigned>(pair[i] - '0')) % 16;
            ++i;
          }
          // Steps back so the for loop's ++i lands on the first character after the digits.
          --i;
          st.side() = static_cast<int>(value & 7);
          // A background has no bright bit, so a number of 8 or more there means blink.
          if (value >= 8) (st.on_background ? st.blink : st.bright) = true;
          break;
        }
        // Skips the ++known below, so a pair of only unknown characters returns false.
        continue;  // ignored character
    }
    ++known;
  }
  if (known == 0) return false;
  out = st.attr();
  return true;
}

std::string side_letters(int colour) {
  if (colour == 7) return "W";
  if (colour == 0) return "N";
  std::string s;
  if (colour & 1) s += 'B';
  if (colour & 2) s += 'G';
  if (colour & 4) s += 'R';
  return s;
}

}  // namespace

void apply_colour(ColourSetting& setting, std::string_view colours) {
  // An empty string resets the first five attributes to their defaults.
  if (colours.empty()) {
    setting.attrs[0] = 0x07;
    setting.attrs[1] = 0x70;
    setting.attrs[2] = 0x00;
    setting.attrs[3] = 0x00;
    setting.attrs[4] = 0x70;
    return;
  }
  std::size_t index = 0, start = 0;
  while (true) {
    const std::size_t comma = colours.find(',', start);
    const std::string_view pair =
        colours.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
    // Pairs past the current end add attributes, with 0 in any slot a failed pair leaves unset.
    if (index >= setting.attrs.size()) setting.attrs.resize(index + 1, 0);
    Attr attr = 0;
    // A pair that does not parse leaves its slot as it was: ",W/B" keeps the standard attribute.
    if (parse_pair(pair, attr)) {
      setting.attrs[index] = attr;
      if (index == 1) setting.attrs[4] = attr;  // a later fifth pair overrides it
    }
    if (comma == std::string_view::npos) break;
    start = comma + 1;
    ++index;
  }
}

std::string attr_string(Attr attr) {
  const int fg = attr & 7, bg = (attr >> 4) & 7;
  const bool underline = attr & kUnderline;
  std::string fg_text = side_letters(fg), bg_text = side_letters(bg);
  if (underline) {
    // U sets its side to blue; a side of another colour is rebuilt after it.
    if (fg == 1) fg_text = "U";
    else if (bg == 1) bg_text = "U";
    else fg_text = (fg == 7 ? "UW" : "UN" + (fg == 0 ? std::string() : fg_text));
  }
  std::string s = fg_text;
  if (attr & 0x08) s += '+';
  s += '/';
  s += bg_text;
  if (attr & 0x80) s += '*';
  return s;
}

std::string colour_string(const ColourSetting& setting) {
  std::string s;
  for (std::size_t i = 0; i < setting.attrs.size(); ++i) {
    if (i) s += ',';
    s += attr_string(setting.attrs[i]);
  }
  return s;
}

}  // namespace platform
