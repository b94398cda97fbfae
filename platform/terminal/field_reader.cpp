/*
 * Binds form fields to the caller's strings, draws them, and runs a modal loop that edits one
 * field at a time. add records a field with the current colours and draws it. read walks the
 * fields that may be entered and gives each a fresh Edit copy of its value; edit loops on keys and
 * returns a Move, which read turns into the next field's index. The settings object is read again
 * on every draw and key. The insert flag and the InsertNotice live in read's frame, and notice_
 * points at that notice only while read runs, so edit is only reached from read.
 */
#include "platform/terminal/field_reader.hpp"

#include <algorithm>

#include "platform/base/text.hpp"
#include "platform/terminal/console.hpp"
#include "platform/terminal/keys.hpp"

namespace platform {
namespace {

// The form layout ends at column 79, whatever the terminal's width.
constexpr int kLastFormCol = 79;
// Where the insert notice goes when notices on row 0 are on.
constexpr int kNoticeRow = 0, kNoticeCol = 60;
constexpr char kDelimiter = ':';

// Fields are clipped at this column: on a console whose max_col() is 39 the form stops at 39, and
// on any wider console it still stops at 79.
int last_visible_col() { return std::min(kLastFormCol, con().max_col()); }

// The width is kept. Every character up to the last non-blank becomes '*' and trailing blanks stay
// blank, so "ab c  " gives "****  ". An empty or all-blank text stays all blanks.
std::string masked_text(const std::string& text) {
  const auto last = text.find_last_not_of(' ');
  std::string out(text.size(), ' ');
  if (last != std::string::npos) std::fill(out.begin(), out.begin() + static_cast<long>(last) + 1, '*');
  return out;
}

// The column of the field's first character.
int text_col(const Field& f) { return f.col + (field_reader_settings().delimiters ? 1 : 0); }

}  // namespace

// A function-local static, so every reader shares one settings object, created on first use.
FieldReaderSettings& field_reader_settings() {
  static FieldReaderSettings settings;
  return settings;
}

// Shows or takes away the insert notice, putting back what it covered.
class FieldReader::InsertNotice {
 public:
  // The three cells at row 0, columns 60 to 62, are saved before "Ins" is written and put back
  // when the notice is taken away. shown_ makes a repeated call in the same state do nothing, so
  // saved_ is never overwritten with the notice itself.
  void show(bool insert) {
    if (!field_reader_settings().row0_notices) return;
    if (insert && !shown_) {
      saved_ = con().save(kNoticeRow, kNoticeCol, kNoticeRow, kNoticeCol + 2);
      con().write_at(kNoticeRow, kNoticeCol, "Ins");
      shown_ = true;
    } else if (!insert && shown_) {
      con().restore(kNoticeRow, kNoticeCol, kNoticeRow, kNoticeCol + 2, saved_);
      shown_ = false;
    }
  }

 private:
  SavedRegion saved_;
  bool shown_ = false;
};

// The buffer keeps the value's length throughout: deletions pad with a blank and inserts drop the
// last character. pos is a 0-based index into buf.
struct FieldReader::Edit {
  std::string original;  // the value when the field was entered, for Esc
  std::string buf;
  int pos = 0;
};

// The field keeps a pointer to value, so the caller's string must stay alive while the field can
// be drawn or read. The colours are copied now, so later changes to the colour setting do not
// reach this field.
void FieldReader::add(int row, int col, std::string& value, FieldRules rules) {
  const ColourSetting& cs = con().model().colours();
  Field f;
  f.row = row;
  f.col = col;
  f.value = &value;
  f.rules = std::move(rules);
  f.standard = cs.standard();
  f.enhanced = cs.enhanced();
  f.unselected = cs.unselected();
  fields_.push_back(std::move(f));
  draw(fields_.back(), false, value);
}

void FieldReader::draw(const Field& f, bool active, const std::string& text) const {
  const Attr attr = !field_reader_settings().field_colours ? f.standard : active ? f.enhanced : f.unselected;
  const int width = static_cast<int>(text.size());
  const int first = text_col(f);
  // The number of cells that fit before the last visible column. With first at 75 and the limit at
  // 79, room is 5, so only 5 characters of a 10-character value are shown.
  const int room = std::max(0, last_visible_col() - first + 1);
  const std::string shown = f.rules.masked ? masked_text(text) : text;
  if (field_reader_settings().delimiters) {
    const std::string std_colours = attr_string(f.standard);
    con().set_pos(f.row, f.col);
    con().write(std::string(1, kDelimiter), std_colours);
    // The closing delimiter is drawn only if it lands on a visible column. For a field at column
    // 70, first is 71; a width of 8 puts it at 79 and it is drawn, while a width of 9 leaves it
    // out.
    if (first + width <= last_visible_col()) {
      con().set_pos(f.row, first + width);
      con().write(std::string(1, kDelimiter), std_colours);
    }
  }
  con().set_pos(f.row, first);
  con().write(shown.substr(0, static_cast<std::size_t>(std::min(width, room))), attr_string(attr));
}

int FieldReader::enterable(int from, int step) const {
  for (int i = from; i >= 0 && i < static_cast<int>(fields_.size()); i += step) {
    const auto& when = fields_[static_cast<std::size_t>(i)].rules.when;
    if (!when || when()) return i;
  }
  return -1;
}

FieldReader::Move FieldReader::edit(int index, Edit& e, bool& insert) {
  Console& c = con();
  Field& f = fields_[static_cast<std::size_t>(index)];
  const int last_index = static_cast<int>(fields_.size()) - 1;
  const FieldReaderSettings& rt = field_reader_settings();

  // Stores the text and asks the validity rule; false keeps the cursor here.
  auto leave = [&]() {
    *f.value = e.buf;
    // The rule sees the new text already stored in the caller's string, and it may rewrite that
    // string.
    if (!f.rules.valid || f.rules.valid()) return true;
    e.buf = *f.value;  // the rule may have changed it
    // For example, if the rule shortens the value to 3 characters while pos is 5, pos becomes 2;
    // an empty value gives 0.
    e.pos = std::clamp(e.pos, 0, std::max(0, static_cast<int>(e.buf.size()) - 1));
    draw(f, true, e.buf);
    return false;
  };

  draw(f, true, e.buf);
  for (;;) {
    const int width = static_cast<int>(e.buf.size());
    const int cursor_col = text_col(f) + e.pos;
    c.set_pos(f.row, cursor_col);
    // The cursor is hidden when it would sit past the last visible column.
    c.set_cursor(cursor_col <= last_visible_col());
    const int k = c.inkey(0);
    c.set_cursor(false);

    switch (k) {
      case key::Esc:
        if (rt.esc_ends_form) return Move::Abort;
        break;
      case key::Enter:
        if (leave()) return Move::Next;
        break;
      case key::Down:
      case key::Tab:
        // In the last field, Down and Tab do nothing and do not even validate, whereas Enter
        // validates and ends the reading.
        if (index < last_index && leave()) return Move::Down;
        break;
      case key::Up:
      case key::ShiftTab:
        if (index > 0 && leave()) return Move::Prev;
        break;
      case key::CtrlHome:
        if (leave()) return Move::First;
        break;
      case key::PgUp:
      case key::PgDn:
        if (leave()) return Move::End;
        break;
      case key::Left:
        e.pos = std::max(0, e.pos - 1);
        break;
      case key::Right:
        // The cursor stops on the last character; for a zero-width field it stays at 0.
        e.pos = std::max(0, std::min(width - 1, e.pos + 1));
        break;
      case key::Home:
        e.pos = 0;
        break;
      case key::End: {
        // Moves just after the last non-blank, but never past the last cell: "ab  " gives 2 and
        // "abcd" gives 3.
        const auto last = e.buf.find_last_not_of(' ');
        const int after = last == std::string::npos ? 0 : static_cast<int>(last) + 1;
        e.pos = std::max(0, std::min(after, width - 1));
        break;
      }
      // The rest of the text shifts left and a blank is appended, so the width is unchanged.
      case key::Backspace:
        if (e.pos > 0) {
          e.buf.erase(static_cast<std::size_t>(e.pos - 1), 1);
          e.buf.push_back(' ');
          --e.pos;
        }
        break;
      case key::Del:
        if (e.pos < width) {
          e.buf.erase(static_cast<std::size_t>(e.pos), 1);
          e.buf.push_back(' ');
        }
        break;
      case key::Ins:
        // insert belongs to read, so the mode carries over into the next field.
        insert = !insert;
        notice_->show(insert);
        break;
      case key::CtrlLeft: {
        // Skips the blanks before the cursor and then the word before them. For "ab cd" with pos
        // 3, p goes to 2 and then to 0: the start of "ab".
        int p = e.pos;
        while (p > 0 && e.buf[static_cast<std::size_t>(p - 1)] == ' ') --p;
        while (p > 0 && e.buf[static_cast<std::size_t>(p - 1)] != ' ') --p;
        e.pos = p;
        break;
      }
      case key::CtrlRight: {
        int p = e.pos;
        while (p < width && e.buf[static_cast<std::size_t>(p)] != ' ') ++p;
        while (p < width && e.buf[static_cast<std::size_t>(p)] == ' ') ++p;
        // The cursor moves only if another word starts before the end; otherwise it stays where it
        // is.
        if (p < width) e.pos = p;
        break;
      }
      default:
        // Only codes 32 to 255 are typed, so control keys and Alt or special codes are ignored. A
        // zero-width field takes no characters.
        if (k < 32 || k > 255 || width == 0) break;
        {
          char ch = static_cast<char>(k);
          if (f.rules.picture == "!") ch = upper(ch);
          const auto at = static_cast<std::size_t>(e.pos);
          if (insert) {
            e.buf.insert(at, 1, ch);
            e.buf.pop_back();  // a fixed-width field: the last character falls off
          } else {
            e.buf[at] = ch;
          }
          // Typing into the last position rings the bell if form_bell is set and may leave the
          // field if leave_full_field is set. Otherwise, or if validation fails, the cursor stays
          // on the last cell, so later typing overwrites it: with width 5, typing at pos 4 makes
          // pos 5, which is set back to 4.
          if (++e.pos >= width) {
            if (rt.form_bell) c.bell();
            if (rt.leave_full_field && leave()) return Move::Next;
            e.pos = width - 1;
          }
        }
        break;
    }
    draw(f, true, e.buf);
  }
}

int FieldReader::read() {
  Console& c = con();
  const bool cursor_was = c.cursor_visible();
  // Insert or overwrite holds from field to field for the whole reading.
  bool insert = false;
  InsertNotice notice;
  notice_ = &notice;
  // If no field may be entered, the loop never runs and only the cursor state is restored.
  int cur = enterable(0, 1);
  while (cur >= 0) {
    Field& f = fields_[static_cast<std::size_t>(cur)];
    Edit e;
    // Each entry re-reads the value, so a value changed by another field's rule is edited with its
    // new width.
    e.original = *f.value;
    e.buf = *f.value;
    const Move m = edit(cur, e, insert);
    if (m == Move::Abort) {
      *f.value = e.original;
      // Esc becomes the last key, which is what read returns.
      c.set_last_key(key::Esc);
    }
    draw(f, false, *f.value);
    if (m == Move::Abort || m == Move::End) break;

    int next = -1;
    switch (m) {
      case Move::Next:
        next = enterable(cur + 1, 1);
        // Down with no later field leaves cur unchanged, so the same field is entered again; Prev
        // with no earlier field does the same.
        if (next < 0) cur = -1;  // Enter in the last field ends the reading
        break;
      case Move::Down:
        next = enterable(cur + 1, 1);
        break;
      case Move::Prev:
        next = enterable(cur - 1, -1);
        break;
      case Move::First:
        next = enterable(0, 1);
        break;
      default:
        break;
    }
    if (cur >= 0 && next >= 0) cur = next;
  }
  // The notice is taken off the screen before notice_ stops pointing at the local object.
  notice.show(false);
  notice_ = nullptr;
  c.set_cursor(cursor_was);
  return c.last_key();
}

}  // namespace platform
