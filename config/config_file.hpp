#pragma once
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "globals/globals.hpp"

namespace sivre {

// The configuration file, in the current directory.
inline constexpr const char* config_file_name = "sivre.ini";

// One field of the file's fixed head behind the edition tag: the record member it
// holds and its width in the file.
struct HeadField {
  std::string Globals::*member;
  std::size_t width;
};

// The head fields in the file's order. The writer, the reader, the blanks the
// start-up hands the form and the form's length checks all take their widths here.
inline constexpr std::array<HeadField, 5> head_fields = {{
    {&Globals::W_TIPO_BD, 1},
    {&Globals::W_USER_ROOT_BD, 20},
    {&Globals::W_SENHA_ROOT_BD, 20},
    {&Globals::W_DATABASE_BD, 20},
    {&Globals::W_IP_BANCO_DADOS, 120},
}};

// The file width of the head field that holds this record member.
constexpr std::size_t head_width(std::string Globals::*member) {
  for (const HeadField& f : head_fields)
    if (f.member == member) return f.width;
  return 0;
}

// Every head field of the record set to blanks of its file width.
void blank_head_fields();

// The plain configuration text from the record (the save step's build); trims
// the local directory, server address, share and server directory in the record too.
std::string config_file_text();
// The save step after the edit copies went back into the record: replaces
// "sivre.ini" (atomically) with the scrambled text. True when the file was written.
bool write_config_file();
// Fills the record from "sivre.ini".
void BUSCA_DADOS_SIVRED();

// Whether the file can give a value back exactly as confirmed.
bool fits_in_list(std::string_view value);                    // no "__", no final "_"
bool fits_in_head(std::string_view value, std::size_t width);  // trimmed length fits

}  // namespace sivre
