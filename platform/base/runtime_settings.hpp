#pragma once

namespace platform {

// The run-time switches, set once at start-up: how `=` compares texts (hence here,
// below the text helpers) and how the field reader behaves. Tests set the fields
// directly and put them back after the case.
struct RuntimeSettings {
  bool field_colours = false;      // fields in the enhanced/unselected attributes, else the standard one
  bool esc_ends_form = false;      // Esc in a field restores it and ends the form
  bool row0_notices = true;        // the form shows its insert/overwrite notice on row 0
  bool form_bell = true;           // the form rings when a field is typed full
  bool exact = true;               // `=` compares exactly
  bool leave_full_field = false;   // typing the last position leaves the field
  bool delimiters = true;          // fields shown between delimiter characters
};
RuntimeSettings& runtime();

}  // namespace platform
