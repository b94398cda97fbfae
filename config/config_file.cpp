#include "config/config_file.hpp"

#include "build_settings.hpp"
#include "config/crypto.hpp"
#include "platform/base/text.hpp"
#include "platform/files/files.hpp"

namespace sivre {

namespace {

constexpr std::string_view database_tag = "-SIVRE=";
constexpr std::string_view dbf_tag = "-SIVREF";
constexpr std::string_view field_end = "__";
constexpr std::size_t head_size = 188;

constexpr std::size_t head_fields_width() {
  std::size_t total = 0;
  for (const HeadField& f : head_fields) total += f.width;
  return total;
}
static_assert(database_tag.size() + head_fields_width() == head_size, "the head is 188 characters");
static_assert(dbf_tag.size() == database_tag.size());

// Trimmed, then blank-filled or cut to the width. A value too long for its field is
// cut: the reader takes the head at fixed positions and the list from 189, so a
// longer value would shift and spoil everything after it.
std::string fit_to_width(std::string_view value, std::size_t width) {
  std::string field = platform::trim_blanks(value);
  field.resize(width, ' ');
  return field;
}

// Up to `length` characters from `start`; empty when the text ends before it.
std::string piece(const std::string& s, std::size_t start, std::size_t length) {
  return start < s.size() ? s.substr(start, length) : std::string();
}

// The record fields of the list, in the file's order.
std::array<std::string*, 10> list_fields() {
  auto& g = G();
  return {&g.W_VALOR_LEVADO_1,      &g.W_VALOR_LEVADO_2, &g.W_VALOR_LEVADO_3, &g.WDIRETORIO,
          &g.W_SERVIDOR_OU_ESTACAO, &g.W_IP_SERVIDOR,    &g.WLETRAMAPEAMENTO, &g.WCOMPARTILHAMENTO,
          &g.WDIR_SERVIDOR,         &g.WMANTERMAPEAMENTO};
}
constexpr std::size_t carried_count = 3;

}  // namespace

void blank_head_fields() {
  for (const HeadField& f : head_fields) G().*f.member = std::string(f.width, ' ');
}

bool fits_in_list(std::string_view value) {
  return value.find(field_end) == std::string_view::npos && (value.empty() || value.back() != '_');
}

bool fits_in_head(std::string_view value, std::size_t width) {
  return platform::trim_blanks(value).size() <= width;
}

std::string config_file_text() {
  auto& g = G();
  std::string text;
  if (dbf_edition()) {
    text = std::string(dbf_tag) + std::string(head_size - dbf_tag.size(), ' ');
  } else {
    text = std::string(database_tag);
    for (const HeadField& f : head_fields) text += fit_to_width(g.*f.member, f.width);
  }

  // The record keeps these as the file holds them.
  g.WDIRETORIO = platform::trim_blanks(g.WDIRETORIO);
  g.W_IP_SERVIDOR = platform::trim_blanks(g.W_IP_SERVIDOR);
  g.WCOMPARTILHAMENTO = platform::trim_blanks(g.WCOMPARTILHAMENTO);
  g.WDIR_SERVIDOR = platform::trim_blanks(g.WDIR_SERVIDOR);

  // The carried values are always written empty.
  const auto fields = list_fields();
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i >= carried_count) text += *fields[i];
    text += field_end;
  }
  return text;
}

bool write_config_file() {
  const std::string text = config_file_text();
  // No separate delete first: the write replaces an existing file in one rename,
  // so a failed write leaves the old file whole instead of no file at all.
  return platform::fs::write_whole(config_file_name, CRIPTOGRAFAR(text, settings::CHAVE_CRIPTOGRAFIA));
}

void BUSCA_DADOS_SIVRED() {
  auto& g = G();
  const std::string plain =
      CRIPTOGRAFAR(platform::fs::read_whole(config_file_name), settings::CHAVE_CRIPTOGRAFIA);

  const std::string_view tag = dbf_edition() ? dbf_tag : database_tag;
  const std::size_t found = plain.find(tag);
  if (found != std::string::npos) {
    const std::string rest = plain.substr(found + tag.size());
    std::size_t at = 0;
    for (const HeadField& f : head_fields) {
      g.*f.member = piece(rest, at, f.width);
      at += f.width;
    }
  } else {
    g.W_TEM_ARQ_SIVRE_INI = "N";
    blank_head_fields();
  }

  // The list starts at 189 of the whole text wherever the tag was; text after
  // the tenth separator, or after the last one, is ignored.
  const std::string list = piece(plain, head_size, std::string::npos);
  const auto fields = list_fields();
  std::size_t number = 0;
  std::string value;
  for (std::size_t i = 0; i < list.size() && number < fields.size();) {
    if (list.compare(i, field_end.size(), field_end) == 0) {
      *fields[number++] = value;
      value.clear();
      i += field_end.size();
    } else {
      value += list[i++];
    }
  }
}

}  // namespace sivre
