#include "config/config_file.hpp"

#include <array>

#include "build_settings.hpp"
#include "config/crypto.hpp"
#include "globals/globals.hpp"
#include "platform/files/files.hpp"
#include "platform/base/text.hpp"

namespace sivre {

namespace {

constexpr const char* ARQUIVO = "sivre.ini";
constexpr std::string_view database_tag = "-SIVRE=";
constexpr std::string_view dbf_tag = "-SIVREF";
constexpr std::string_view field_end = "__";
constexpr std::size_t head_size = 188;

bool edicao_dbf() { return G().V_DBF_OU_BD == "D"; }

// Trimmed, then blank-filled to the width. A value too long for its field is
// cut: the reader takes the head at fixed positions and the list from 189, so a
// longer value would shift and spoil everything after it.
std::string preenche(std::string_view valor, std::size_t largura) {
  std::string campo = platform::trim_blanks(valor);
  campo.resize(largura, ' ');
  return campo;
}

std::string parte(const std::string& s, std::size_t inicio, std::size_t tamanho) {
  return inicio < s.size() ? s.substr(inicio, tamanho) : std::string();
}

// The record fields of the list, in the file's order.
std::array<std::string*, 10> campos_da_lista() {
  auto& g = G();
  return {&g.W_VALOR_LEVADO_1,      &g.W_VALOR_LEVADO_2, &g.W_VALOR_LEVADO_3, &g.WDIRETORIO,
          &g.W_SERVIDOR_OU_ESTACAO, &g.W_IP_SERVIDOR,    &g.WLETRAMAPEAMENTO, &g.WCOMPARTILHAMENTO,
          &g.WDIR_SERVIDOR,         &g.WMANTERMAPEAMENTO};
}

}  // namespace

bool fits_in_list(std::string_view value) {
  return value.find(field_end) == std::string_view::npos && (value.empty() || value.back() != '_');
}

bool fits_in_head(std::string_view value, std::size_t width) {
  return platform::trim_blanks(value).size() <= width;
}

std::string config_file_text() {
  auto& g = G();
  std::string texto;
  if (edicao_dbf()) {
    texto = std::string(dbf_tag) + std::string(head_size - dbf_tag.size(), ' ');
  } else {
    texto = std::string(database_tag);
    texto += preenche(g.W_TIPO_BD, 1);
    texto += preenche(g.W_USER_ROOT_BD, 20);
    texto += preenche(g.W_SENHA_ROOT_BD, 20);
    texto += preenche(g.W_DATABASE_BD, 20);
    texto += preenche(g.W_IP_BANCO_DADOS, 120);
  }

  // The record keeps these as the file holds them.
  g.WDIRETORIO = platform::trim_blanks(g.WDIRETORIO);
  g.W_IP_SERVIDOR = platform::trim_blanks(g.W_IP_SERVIDOR);
  g.WCOMPARTILHAMENTO = platform::trim_blanks(g.WCOMPARTILHAMENTO);
  g.WDIR_SERVIDOR = platform::trim_blanks(g.WDIR_SERVIDOR);

  // The carried values are always written empty.
  const std::array<const std::string*, 7> valores = {&g.WDIRETORIO,       &g.W_SERVIDOR_OU_ESTACAO, &g.W_IP_SERVIDOR,
                                                     &g.WLETRAMAPEAMENTO, &g.WCOMPARTILHAMENTO,     &g.WDIR_SERVIDOR,
                                                     &g.WMANTERMAPEAMENTO};
  for (int i = 0; i < 3; ++i) texto += field_end;
  for (const std::string* v : valores) {
    texto += *v;
    texto += field_end;
  }
  return texto;
}

bool write_config_file() {
  const std::string texto = config_file_text();
  // No separate delete first: the write replaces an existing file in one rename,
  // so a failed write leaves the old file whole instead of no file at all.
  return platform::fs::write_whole(ARQUIVO, CRIPTOGRAFAR(texto, settings::CHAVE_CRIPTOGRAFIA));
}

void BUSCA_DADOS_SIVRED() {
  auto& g = G();
  const std::string p = CRIPTOGRAFAR(platform::fs::read_whole(ARQUIVO), settings::CHAVE_CRIPTOGRAFIA);

  const std::string_view tag = edicao_dbf() ? dbf_tag : database_tag;
  const std::size_t achou = p.find(tag);
  if (achou != std::string::npos) {
    const std::string r = p.substr(achou + tag.size());
    g.W_TIPO_BD = parte(r, 0, 1);
    g.W_USER_ROOT_BD = parte(r, 1, 20);
    g.W_SENHA_ROOT_BD = parte(r, 21, 20);
    g.W_DATABASE_BD = parte(r, 41, 20);
    g.W_IP_BANCO_DADOS = parte(r, 61, 120);
  } else {
    g.W_TEM_ARQ_SIVRE_INI = "N";
    g.W_TIPO_BD = std::string(1, ' ');
    g.W_USER_ROOT_BD = std::string(20, ' ');
    g.W_SENHA_ROOT_BD = std::string(20, ' ');
    g.W_DATABASE_BD = std::string(20, ' ');
    g.W_IP_BANCO_DADOS = std::string(120, ' ');
  }

  // The list starts at 189 of the whole text wherever the tag was; text after
  // the tenth separator, or after the last one, is ignored.
  const std::string lista = parte(p, head_size, std::string::npos);
  const auto campos = campos_da_lista();
  std::size_t numero = 0;
  std::string acumulado;
  for (std::size_t i = 0; i < lista.size() && numero < campos.size();) {
    if (lista.compare(i, field_end.size(), field_end) == 0) {
      *campos[numero++] = acumulado;
      acumulado.clear();
      i += field_end.size();
    } else {
      acumulado += lista[i++];
    }
  }
}

}  // namespace sivre
