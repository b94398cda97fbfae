#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace sivre {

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
