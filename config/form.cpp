#include "config/form.hpp"

#include <string>

#include "build_settings.hpp"
#include "config/config_file.hpp"
#include "globals/globals.hpp"
#include "platform/terminal/console.hpp"
#include "platform/terminal/field_reader.hpp"
#include "platform/files/files.hpp"
#include "platform/terminal/keys.hpp"
#include "platform/base/text.hpp"
#include "screen/form_frame.hpp"
#include "screen/status.hpp"

namespace sivre {

using platform::con;

namespace {

// The database values as the form edits them; they reach the record only at the save.
struct CopiasDeEdicao {
  std::string WW_TIPO_BD;
  std::string WW_IP_BANCO_DADOS;
  std::string WW_USER_ROOT_BD;
  std::string WW_SENHA_ROOT_BD;
  std::string WW_DATABASE_BD;
};

CopiasDeEdicao& WW() {
  static CopiasDeEdicao copias;
  return copias;
}

// Widths of the head fields of "sivre.ini".
constexpr std::size_t LARGURA_USUARIO = 20, LARGURA_SENHA = 20, LARGURA_DATABASE = 20, LARGURA_HOST = 120;
constexpr int last_col = 79;

const char* const list_refusal = "O Campo nao pode ter \"__\" nem terminar com \"_\"";
const char* const local_dir_refusal = "Diretorio Local com \"__\" nao pode ser gravado";

bool edicao_dbf() { return G().V_DBF_OU_BD == "D"; }

std::string brancos(std::size_t n) { return std::string(n, ' '); }

// The value followed by blanks up to the width.
std::string preenche(std::string_view valor, std::size_t largura) {
  std::string s(valor);
  if (s.size() < largura) s.append(largura - s.size(), ' ');
  return s;
}

// The one-character value is one of the letters; a blank is none of them.
bool uma_das(const std::string& valor, std::string_view letras) {
  return valor.size() == 1 && letras.find(valor[0]) != std::string_view::npos;
}

// A list value the file could not give back as typed is refused here, not written.
bool cabe_na_lista(const std::string& gravado) {
  if (fits_in_list(gravado)) return true;
  G_ERRO(list_refusal);
  return false;
}

// A head value longer than its fixed field would shift the rest of the file.
bool cabe_no_cabecalho(const std::string& valor, std::size_t largura) {
  if (fits_in_head(valor, largura)) return true;
  G_ERRO("O Campo aceita no maximo " + std::to_string(largura) + " caracteres");
  return false;
}

// The current directory with one separator at each end; the root gives two.
std::string diretorio_local() {
  const std::string& barra = G().W_BARRA_LINUX_WIN;
  std::string dir = platform::fs::current_dir();
  if (!barra.empty()) {
    if (platform::prefix_equal(dir, barra)) dir.erase(0, barra.size());
    if (dir.size() >= barra.size() && dir.compare(dir.size() - barra.size(), barra.size(), barra) == 0)
      dir.erase(dir.size() - barra.size());
  }
  return barra + dir + barra;
}

// Text from a column, never past the form's last column.
void escreve(int linha, int coluna, const std::string& texto) {
  const int cabe = last_col - coluna + 1;
  con().write_at(linha, coluna, cabe > 0 ? texto.substr(0, static_cast<std::size_t>(cabe)) : std::string());
}

// A label at column 5 and its field one blank after it.
void campo(platform::FieldReader& leitor, int linha, const std::string& rotulo, std::string& variavel,
           platform::FieldRules regras) {
  constexpr int label_col = 5;
  escreve(linha, label_col, rotulo);
  leitor.add(linha, label_col + static_cast<int>(rotulo.size()) + 1, variavel, std::move(regras));
}

// One pass: the frame, the key help, row 4, the labels and fields, and the reading.
void draw_and_read() {
  auto& g = G();
  auto& w = WW();
  G_LIMPA();
  G_BARHLP(1, "");
  con().set_colour(g.VCOR_PADRAO);
  if (edicao_dbf()) escreve(4, 63, "Versao para DBF");
  else escreve(4, 56, "Versao Banco de Dados");
  escreve(4, 5, "Diretorio Local.: " + g.WDIRETORIO);

  platform::FieldReader leitor;
  campo(leitor, 9, "Servidor/Estacao..........:", g.W_SERVIDOR_OU_ESTACAO,
        {.picture = "!", .when = G_F2NAO, .valid = [&] { return uma_das(g.W_SERVIDOR_OU_ESTACAO, "ES"); }});
  campo(leitor, 10, "Ip do Servidor............:", g.W_IP_SERVIDOR,
        {.when = [] { return G_F2NAO() && C001(); },
         .valid = [&] { return cabe_na_lista(platform::trim_blanks(g.W_IP_SERVIDOR)); }});
  campo(leitor, 11, "Letra do Mapeamento.......:", g.WLETRAMAPEAMENTO,
        {.picture = "!", .when = G_F2NAO, .valid = [&] { return cabe_na_lista(g.WLETRAMAPEAMENTO); }});
  campo(leitor, 12, "Manter o Mapeamento? S/N..:", g.WMANTERMAPEAMENTO,
        {.picture = "!", .when = G_F2NAO, .valid = [&] { return uma_das(g.WMANTERMAPEAMENTO, "SN"); }});
  campo(leitor, 13, "Nome do Compartilhamento..:", g.WCOMPARTILHAMENTO,
        {.when = G_F2NAO, .valid = [&] { return cabe_na_lista(platform::trim_blanks(g.WCOMPARTILHAMENTO)); }});
  campo(leitor, 14, "Diretorio Servidor.:", g.WDIR_SERVIDOR,
        {.when = [] { return G_F2NAO() && C002(); },
         .valid = [&] { return cabe_na_lista(platform::trim_blanks(g.WDIR_SERVIDOR)); }});
  if (!edicao_dbf()) {
    campo(leitor, 16, "(P-Postgresql / M-MySql)....:", w.WW_TIPO_BD,
          {.picture = "!", .when = G_F2NAO, .valid = [&] { return uma_das(w.WW_TIPO_BD, "PM") && C003(); }});
    campo(leitor, 17, "LocalHost ou IP do Servidor.:", w.WW_IP_BANCO_DADOS,
          {.when = G_F2NAO, .valid = [&] { return cabe_no_cabecalho(w.WW_IP_BANCO_DADOS, LARGURA_HOST); }});
    campo(leitor, 18, "Usuario do B.D..............:", w.WW_USER_ROOT_BD,
          {.when = G_F2NAO, .valid = [&] { return cabe_no_cabecalho(w.WW_USER_ROOT_BD, LARGURA_USUARIO); }});
    campo(leitor, 19, "Senha do Usuario do B.D.....:", w.WW_SENHA_ROOT_BD,
          {.when = G_F2NAO,
           .valid = [&] { return cabe_no_cabecalho(w.WW_SENHA_ROOT_BD, LARGURA_SENHA); },
           .masked = true});
    campo(leitor, 20, "Banco de Dados (DataBase)...:", w.WW_DATABASE_BD,
          {.when = G_F2NAO, .valid = [&] { return cabe_no_cabecalho(w.WW_DATABASE_BD, LARGURA_DATABASE); }});
  }
  leitor.read();
}

// The save step: the edit copies go back into the record, then the file is written.
void save_form() {
  auto& g = G();
  if (!edicao_dbf()) {
    const auto& w = WW();
    g.W_TIPO_BD = w.WW_TIPO_BD;
    g.W_USER_ROOT_BD = w.WW_USER_ROOT_BD;
    g.W_SENHA_ROOT_BD = w.WW_SENHA_ROOT_BD;
    g.W_DATABASE_BD = w.WW_DATABASE_BD;
    g.W_IP_BANCO_DADOS = w.WW_IP_BANCO_DADOS;
  }
  write_config_file();  // its outcome shows in the presence test that follows the form
}

}  // namespace

bool CRIA_SIVRE_INI(std::string_view) {
  auto& g = G();
  auto& w = WW();
  bool gravou = false;
  const platform::SavedRegion tela = con().save_all();
  con().set_cursor(true);
  G_TELA("Sivre - Modulo Chamador Sivre", "Sivre");

  g.WDIR_SERVIDOR = brancos(40);
  g.WDIRETORIO = diretorio_local();
  g.W_SERVIDOR_OU_ESTACAO = "E";
  g.W_IP_SERVIDOR = brancos(15);
  g.WLETRAMAPEAMENTO = "N";
  g.WCOMPARTILHAMENTO = brancos(40);
  g.WMANTERMAPEAMENTO = "N";

  if (edicao_dbf()) {
    w = CopiasDeEdicao{};
  } else {
    w.WW_TIPO_BD = g.W_TIPO_BD;
    w.WW_USER_ROOT_BD = g.W_USER_ROOT_BD;
    w.WW_SENHA_ROOT_BD = g.W_SENHA_ROOT_BD;
    w.WW_DATABASE_BD = g.W_DATABASE_BD;
    w.WW_IP_BANCO_DADOS = g.W_IP_BANCO_DADOS;
  }

  for (;;) {
    draw_and_read();
    if (con().last_key() == platform::key::Esc) break;
    if (G_CONF("Confirma os Dados")) {
      // The local directory is not typed, so nothing in the form can mend it.
      if (!fits_in_list(platform::trim_blanks(g.WDIRETORIO))) {
        G_ERRO(local_dir_refusal);
        break;
      }
      save_form();
      gravou = true;
      break;
    }
  }

  w = CopiasDeEdicao{};
  con().set_cursor(false);
  con().restore_all(tela);
  return gravou;
}

bool C001() {
  auto& g = G();
  if (g.W_SERVIDOR_OU_ESTACAO == "S" && con().last_key() != platform::key::Up) {
    g.WDIR_SERVIDOR = g.WDIRETORIO;
    con().push_keys(std::string(5, static_cast<char>(platform::key::Enter)));
  }
  return true;
}

bool C002() {
  auto& g = G();
  if (g.W_SERVIDOR_OU_ESTACAO == "S" && con().last_key() == platform::key::Up) {
    g.WDIR_SERVIDOR = g.WDIRETORIO;
    con().push_keys(std::string(5, static_cast<char>(platform::key::Up)));
  }
  return true;
}

bool C003() {
  auto& w = WW();
  if (platform::exact_equal(w.WW_TIPO_BD, G().W_TIPO_BD)) return true;
  if (w.WW_TIPO_BD == "P") {
    w.WW_IP_BANCO_DADOS = preenche(settings::IP_PADRAO_POSTGRESQL, 33);
    w.WW_USER_ROOT_BD = preenche("postgres", 33);
  } else if (w.WW_TIPO_BD == "M") {
    w.WW_IP_BANCO_DADOS = preenche(preenche("localhost", 13), 33);
    w.WW_USER_ROOT_BD = preenche("root", 33);
  } else {
    return true;
  }
  w.WW_SENHA_ROOT_BD = preenche(settings::SENHA_PADRAO_BD, 20);
  w.WW_DATABASE_BD = preenche("sivre", 33);
  return true;
}

}  // namespace sivre
