#pragma once
#include <functional>
#include <string>
#include <vector>

#include "platform/terminal/colour.hpp"

namespace platform {

// The field reader's run-time switches, set once at start-up. Tests set the fields
// directly and put them back after the case.
struct FieldReaderSettings {
  bool field_colours = false;     // fields in the enhanced/unselected attributes, else the standard one
  bool esc_ends_form = false;     // Esc in a field restores it and ends the form
  bool row0_notices = true;       // the form shows its insert/overwrite notice on row 0
  bool form_bell = true;          // the form rings when a field is typed full
  bool leave_full_field = false;  // typing the last position leaves the field
  bool delimiters = true;         // fields shown between delimiter characters
};
FieldReaderSettings& field_reader_settings();

// What a field may do besides being edited.
struct FieldRules {
  // "!" upper-cases typed letters; anything else (or nothing) takes them as typed.
  std::string picture{};
  // Runs before the field is entered; false passes it over.
  std::function<bool()> when{};
  // Runs when the field is left (not on Esc); false keeps the cursor in it.
  std::function<bool()> valid{};
  // Shows "*" for each character up to the last non-blank one.
  bool masked = false;
};

struct Field {
  int row = 0, col = 0;
  std::string* value = nullptr;
  FieldRules rules;
  // Taken from the colour setting when the field was created.
  Attr standard = 0x07, enhanced = 0x70, unselected = 0x70;
};

// A modal reader of form fields bound to text variables. The width of a
// field is the length of its value when it is entered or drawn, so a value
// that another field's rule changed is offered with its new width.
class FieldReader {
 public:
  // Creates the field with the colours of the current setting and draws it.
  void add(int row, int col, std::string& value, FieldRules rules = {});
  const std::vector<Field>& fields() const { return fields_; }
  void clear() { fields_.clear(); }

  // Edits the fields until the user ends the reading; returns the last key.
  int read();

 private:
  // Next: Enter or a full field (ends the reading after the last field); Down: Down or Tab.
  enum class Move { Next, Down, Prev, First, End, Abort };
  struct Edit;
  class InsertNotice;

  void draw(const Field& f, bool active, const std::string& text) const;
  Move edit(int index, Edit& e, bool& insert);
  // Index of the first field from `from` in steps of `step` whose entry rule allows it; -1 if none.
  int enterable(int from, int step) const;

  std::vector<Field> fields_;
  InsertNotice* notice_ = nullptr;
};

}  // namespace platform
