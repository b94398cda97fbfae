/*
 * Implements the TestConsole fixture and its recording backend. The constructor installs the
 * console, then resets the globals, the runtime and field-reader settings, the platform flags and
 * the colour set, so each test starts from the same state; the destructor uninstalls the console.
 * RecordingBackend copies every screen it is presented or repainted with and notes the texts of
 * its bottom row. The other helpers turn models into strings for comparison: raw text, pictures of
 * line drawing, colour maps by legend, and the text drawn in one attribute.
 */
#include "support/test_console.hpp"

#include <gtest/gtest.h>

#include "globals/globals.hpp"
#include "launch/startup.hpp"
#include "platform/base/runtime_settings.hpp"
#include "platform/base/text.hpp"
#include "platform/terminal/field_reader.hpp"

namespace testing_support {

void RecordingBackend::record(const platform::ScreenModel& m) {
  screens.push_back(m);
  events.push_back("screen");
  // The bottom row is trimmed; empty rows and a repeat of the last noted text are skipped, so each
  // message is noted once for each time it appears.
  const std::string row = platform::trim_blanks(TestConsole::text(m, m.max_row(), 0, m.cols()));
  if (!row.empty() && (status_texts.empty() || status_texts.back() != row)) status_texts.push_back(row);
}

void RecordingBackend::present(const platform::ScreenModel& m) {
  NullBackend::present(m);
  record(m);
}

void RecordingBackend::repaint(const platform::ScreenModel& m) {
  NullBackend::repaint(m);
  record(m);
}

void RecordingBackend::bell() {
  NullBackend::bell();
  events.push_back("bell");
}

void RecordingBackend::tone(int hertz, int ms) {
  NullBackend::tone(hertz, ms);
  tones_ms.push_back(ms);
}

TestConsole::TestConsole(platform::ScreenSize size, platform::ShellRunner* other_shell)
    : backend(size), keys(clock), console(backend, keys, clock, other_shell ? *other_shell : shell) {
  platform::install_console(&console);
  sivre::reset_globals();
  platform::runtime() = platform::RuntimeSettings{};
  platform::field_reader_settings() = platform::FieldReaderSettings{};
  sivre::set_platform_flags();
  sivre::set_colour_set();
}

TestConsole::~TestConsole() { platform::install_console(nullptr); }

const platform::ScreenModel& TestConsole::last_shown() {
  if (!backend.screens.empty()) return backend.screens.back();
  ADD_FAILURE() << "the program sent no screen to the terminal";
  // With no screen sent, the test fails but still gets a blank 25 by 80 model to read; being
  // static, it outlives the call.
  static const platform::ScreenModel none(25, 80);
  return none;
}

std::string TestConsole::text(const platform::ScreenModel& m, int row, int col, int len) {
  std::string s;
  // Stops at the last column, so a length that reaches past the edge returns fewer characters.
  for (int c = col; c < col + len && c < m.cols(); ++c) s += static_cast<char>(m.at(row, c).ch);
  return s;
}

std::vector<platform::Cell> TestConsole::row_cells(int row) {
  const auto& cells = model().cells();
  return {cells.begin() + row * model().cols(), cells.begin() + (row + 1) * model().cols()};
}

std::string TestConsole::picture(const platform::ScreenModel& m, int top, int left, int bottom, int right) {
  std::string out;
  for (int r = top; r <= bottom; ++r) {
    for (int c = left; c <= right; ++c) {
      const unsigned char ch = m.at(r, c).ch;
      switch (ch) {
        // The listed codes become '+', '-', '=' or '|', so frames compare as plain ASCII; all
        // other bytes pass through unchanged.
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

std::string TestConsole::colours(int top, int left, int bottom, int right, const std::vector<Colour>& legend) {
  std::string out;
  for (int r = top; r <= bottom; ++r) {
    for (int c = left; c <= right; ++c) {
      char letter = '?';
      for (const auto& l : legend)
        if (l.attr == attr(r, c)) letter = l.letter;
      out += letter;
    }
    out += '\n';
  }
  return out;
}

std::vector<std::string> TestConsole::box_lines() {
  std::vector<std::string> lines;
  const auto& m = model();
  for (int r = 0; r < m.rows(); ++r) {
    std::string line;
    for (int c = 0; c < m.cols(); ++c) {
      const auto& cell = m.at(r, c);
      const bool frame = cell.ch == 218 || cell.ch == 196 || cell.ch == 191 || cell.ch == 179 || cell.ch == 217 ||
                         cell.ch == 192;
      // Keeps only cells in attribute 0x4F that are not one of the listed frame codes, so a box's
      // contents come out without its border.
      if ((cell.attr & 0xFF) == 0x4F && !frame) line += static_cast<char>(cell.ch);
    }
    line = platform::trim_blanks(line);
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

std::string TestConsole::box_text() {
  std::string out;
  // Joins the lines with one blank between them.
  for (const auto& l : box_lines()) out += (out.empty() ? "" : " ") + l;
  return out;
}

void fill_screen(platform::Console& c, char ch) {
  c.set_colour("w/n");
  for (int r = 0; r <= c.max_row(); ++r) c.write_at(r, 0, std::string(c.max_col() + 1, ch));
}

}  // namespace testing_support
