#include "support/fakes.hpp"

namespace testing_support {

std::string TestConsole::row_text(int row) { return row_text(row, 0, console.model().cols()); }

std::string TestConsole::row_text(int row, int col, int len) {
  std::string s;
  const auto& m = console.model();
  for (int c = col; c < col + len && c < m.cols(); ++c) s += static_cast<char>(m.at(row, c).ch);
  return s;
}

std::string TestConsole::picture() {
  std::string out;
  const auto& m = console.model();
  for (int r = 0; r < m.rows(); ++r) {
    for (int c = 0; c < m.cols(); ++c) {
      const unsigned char ch = m.at(r, c).ch;
      switch (ch) {
        case 218: case 191: case 217: case 192: case 201: case 187: case 188: case 200: out += '+'; break;
        case 196: out += '-'; break;
        case 205: out += '='; break;
        case 179: case 186: out += '|'; break;
        default: out += static_cast<char>(ch);
      }
    }
    out += '\n';
  }
  return out;
}

}  // namespace testing_support
