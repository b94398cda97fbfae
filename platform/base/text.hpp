#pragma once
#include <string>
#include <string_view>

namespace platform {

// Blanks only.
std::string trim_blanks(std::string_view s);
std::string trim_right_blanks(std::string_view s);
// Blanks, tabs, line feeds and carriage returns.
std::string trim_left_space(std::string_view s);
bool is_blank_text(std::string_view s);
// The text between double quotes, as the messages name a file.
std::string quoted(std::string_view text);

// Upper-cases the ASCII letters; other bytes stay as they are.
std::string upper(std::string_view s);
char upper(char c);

// Same length and the same characters.
bool exact_equal(std::string_view a, std::string_view b);
// B is empty, or A begins with the whole of B.
bool prefix_equal(std::string_view a, std::string_view b);
// Comparison of the program's `=`: prefix equality unless runtime().exact is on.
bool text_equal(std::string_view a, std::string_view b);

}  // namespace platform
