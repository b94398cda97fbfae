#include "config/form.hpp"

#include <array>
#include <optional>
#include <string>
#include <utility>

#include "build_settings.hpp"
#include "config/config_file.hpp"
#include "globals/globals.hpp"
#include "platform/base/text.hpp"
#include "platform/files/files.hpp"
#include "platform/terminal/console.hpp"
#include "platform/terminal/field_reader.hpp"
#include "platform/terminal/keys.hpp"
#include "screen/form_frame.hpp"
#include "screen/status.hpp"

namespace sivre {

using platform::con;

namespace {

constexpr int last_col = 79;

const char* const list_refusal = "O Campo nao pode ter \"__\" nem terminar com \"_\"";
const char* const local_dir_refusal = "Diretorio Local com \"__\" nao pode ser gravado";
const char* const unnamed_dir_refusal = "Nao foi possivel obter o nome do Diretorio Local";

EditCopies* running_copies = nullptr;

// Each edit copy and the record field it is taken from and goes back to.
constexpr std::array<std::pair<std::string EditCopies::*, std::string Globals::*>, 5> edited_fields = {{
    {&EditCopies::WW_TIPO_BD, &Globals::W_TIPO_BD},
    {&EditCopies::WW_USER_ROOT_BD, &Globals::W_USER_ROOT_BD},
    {&EditCopies::WW_SENHA_ROOT_BD, &Globals::W_SENHA_ROOT_BD},
    {&EditCopies::WW_DATABASE_BD, &Globals::W_DATABASE_BD},
    {&EditCopies::WW_IP_BANCO_DADOS, &Globals::W_IP_BANCO_DADOS},
}};

// The edit copies of one run, reachable while the run lasts.
class RunningCopies {
 public:
  explicit RunningCopies(EditCopies& copies) : previous_(running_copies) { running_copies = &copies; }
  ~RunningCopies() { running_copies = previous_; }
  RunningCopies(const RunningCopies&) = delete;
  RunningCopies& operator=(const RunningCopies&) = delete;

 private:
  EditCopies* previous_;
};

std::string blanks(std::size_t n) { return std::string(n, ' '); }

// The value followed by blanks up to the width; a longer value stays whole.
std::string pad_to_width(std::string_view value, std::size_t width) {
  std::string s(value);
  if (s.size() < width) s.append(width - s.size(), ' ');
  return s;
}

// The one-character value is one of the letters; a blank is none of them.
bool one_of(const std::string& value, std::string_view letters) {
  return value.size() == 1 && letters.find(value[0]) != std::string_view::npos;
}

// A refusal on the status row. Esc that ends its wait ends the reading as Esc in
// the field would, instead of only ending the message.
bool refuse(std::string_view message) {
  G_ERRO(message);
  if (con().last_key() == platform::key::Esc) con().push_keys(std::string(1, static_cast<char>(platform::key::Esc)));
  return false;
}

// A list value the file could not give back as typed is refused here, not written.
bool list_value_fits(const std::string& as_written) {
  return fits_in_list(as_written) || refuse(list_refusal);
}

// A head value longer than its fixed field would shift the rest of the file.
bool head_value_fits(const std::string& value, std::string Globals::*member) {
  const std::size_t width = head_width(member);
  return fits_in_head(value, width) || refuse("O Campo aceita no maximo " + std::to_string(width) + " caracteres");
}

// The current directory with one separator at each end; the root gives two.
// None when the system cannot name the directory.
std::optional<std::string> local_directory() {
  const std::optional<std::string> current = platform::fs::current_dir();
  if (!current) return std::nullopt;
  const std::string& sep = G().W_BARRA_LINUX_WIN;
  std::string dir = *current;
  if (!sep.empty()) {
    if (platform::prefix_equal(dir, sep)) dir.erase(0, sep.size());
    if (dir.size() >= sep.size() && dir.compare(dir.size() - sep.size(), sep.size(), sep) == 0)
      dir.erase(dir.size() - sep.size());
  }
  return sep + dir + sep;
}

// Why the form cannot offer this local directory, or nothing when it can. The
// field is not typed, so nothing in the form could mend it: it is told before
// the form is drawn.
const char* local_directory_refusal(const std::optional<std::string>& dir) {
  if (!dir) return unnamed_dir_refusal;
  if (!fits_in_list(platform::trim_blanks(*dir))) return local_dir_refusal;
  return nullptr;
}

// Text from a column, never past the form's last column.
void write_clipped(int row, int col, const std::string& text) {
  const int room = last_col - col + 1;
  con().write_at(row, col, room > 0 ? text.substr(0, static_cast<std::size_t>(room)) : std::string());
}

// A label at column 5 and its field one blank after it.
void add_field(platform::FieldReader& reader, int row, const std::string& label, std::string& value,
               platform::FieldRules rules) {
  constexpr int label_col = 5;
  write_clipped(row, label_col, label);
  reader.add(row, label_col + static_cast<int>(label.size()) + 1, value, std::move(rules));
}

// One pass: the frame, the key help, row 4, the labels and fields, and the reading.
void draw_and_read(EditCopies& w) {
  auto& g = G();
  G_LIMPA();
  G_BARHLP(1, "");
  con().set_colour(g.VCOR_PADRAO);
  if (dbf_edition()) write_clipped(4, 63, "Versao para DBF");
  else write_clipped(4, 56, "Versao Banco de Dados");
  write_clipped(4, 5, "Diretorio Local.: " + g.WDIRETORIO);

  platform::FieldReader reader;
  add_field(reader, 9, "Servidor/Estacao..........:", g.W_SERVIDOR_OU_ESTACAO,
            {.picture = "!", .when = G_F2NAO, .valid = [&] { return one_of(g.W_SERVIDOR_OU_ESTACAO, "ES"); }});
  add_field(reader, 10, "Ip do Servidor............:", g.W_IP_SERVIDOR,
            {.when = [] { return G_F2NAO() && C001(); },
             .valid = [&] { return list_value_fits(platform::trim_blanks(g.W_IP_SERVIDOR)); }});
  add_field(reader, 11, "Letra do Mapeamento.......:", g.WLETRAMAPEAMENTO,
            {.picture = "!", .when = G_F2NAO, .valid = [&] { return list_value_fits(g.WLETRAMAPEAMENTO); }});
  add_field(reader, 12, "Manter o Mapeamento? S/N..:", g.WMANTERMAPEAMENTO,
            {.picture = "!", .when = G_F2NAO, .valid = [&] { return one_of(g.WMANTERMAPEAMENTO, "SN"); }});
  add_field(reader, 13, "Nome do Compartilhamento..:", g.WCOMPARTILHAMENTO,
            {.when = G_F2NAO, .valid = [&] { return list_value_fits(platform::trim_blanks(g.WCOMPARTILHAMENTO)); }});
  add_field(reader, 14, "Diretorio Servidor.:", g.WDIR_SERVIDOR,
            {.when = [] { return G_F2NAO() && C002(); },
             .valid = [&] { return list_value_fits(platform::trim_blanks(g.WDIR_SERVIDOR)); }});
  if (!dbf_edition()) {
    add_field(reader, 16, "(P-Postgresql / M-MySql)....:", w.WW_TIPO_BD,
              {.picture = "!", .when = G_F2NAO, .valid = [&] { return one_of(w.WW_TIPO_BD, "PM") && C003(); }});
    add_field(reader, 17, "LocalHost ou IP do Servidor.:", w.WW_IP_BANCO_DADOS,
              {.when = G_F2NAO,
               .valid = [&] { return head_value_fits(w.WW_IP_BANCO_DADOS, &Globals::W_IP_BANCO_DADOS); }});
    add_field(reader, 18, "Usuario do B.D..............:", w.WW_USER_ROOT_BD,
              {.when = G_F2NAO,
               .valid = [&] { return head_value_fits(w.WW_USER_ROOT_BD, &Globals::W_USER_ROOT_BD); }});
    add_field(reader, 19, "Senha do Usuario do B.D.....:", w.WW_SENHA_ROOT_BD,
              {.when = G_F2NAO,
               .valid = [&] { return head_value_fits(w.WW_SENHA_ROOT_BD, &Globals::W_SENHA_ROOT_BD); },
               .masked = true});
    add_field(reader, 20, "Banco de Dados (DataBase)...:", w.WW_DATABASE_BD,
              {.when = G_F2NAO,
               .valid = [&] { return head_value_fits(w.WW_DATABASE_BD, &Globals::W_DATABASE_BD); }});
  }
  reader.read();
}

// The save step: the edit copies go back into the record, then the file is written.
void save_form(const EditCopies& w) {
  if (!dbf_edition())
    for (const auto& [copy, field] : edited_fields) G().*field = w.*copy;
  write_config_file();  // its outcome shows in the presence test that follows the form
}

}  // namespace

EditCopies* running_edit_copies() { return running_copies; }

bool CRIA_SIVRE_INI(std::string_view) {
  auto& g = G();
  const std::optional<std::string> local = local_directory();
  if (const char* refusal = local_directory_refusal(local)) {
    G_ERRO(refusal);
    return false;  // as Esc: nothing drawn, nothing written
  }

  bool written = false;
  const platform::SavedRegion screen = con().save_all();
  con().set_cursor(true);
  G_TELA("Sivre - Modulo Chamador Sivre", "Sivre");

  g.WDIR_SERVIDOR = blanks(40);
  g.WDIRETORIO = *local;
  g.W_SERVIDOR_OU_ESTACAO = "E";
  g.W_IP_SERVIDOR = blanks(15);
  g.WLETRAMAPEAMENTO = "N";
  g.WCOMPARTILHAMENTO = blanks(40);
  g.WMANTERMAPEAMENTO = "N";

  EditCopies copies;
  if (!dbf_edition())
    for (const auto& [copy, field] : edited_fields) copies.*copy = g.*field;
  const RunningCopies running(copies);

  for (;;) {
    draw_and_read(copies);
    if (con().last_key() == platform::key::Esc) break;
    if (G_CONF("Confirma os Dados")) {
      save_form(copies);
      written = true;
      break;
    }
  }

  con().set_cursor(false);
  con().restore_all(screen);
  return written;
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
  EditCopies* w = running_edit_copies();
  if (!w || platform::exact_equal(w->WW_TIPO_BD, G().W_TIPO_BD)) return true;
  if (w->WW_TIPO_BD == "P") {
    w->WW_IP_BANCO_DADOS = pad_to_width(settings::IP_PADRAO_POSTGRESQL, 33);
    w->WW_USER_ROOT_BD = pad_to_width("postgres", 33);
  } else if (w->WW_TIPO_BD == "M") {
    w->WW_IP_BANCO_DADOS = pad_to_width(pad_to_width("localhost", 13), 33);
    w->WW_USER_ROOT_BD = pad_to_width("root", 33);
  } else {
    return true;
  }
  w->WW_SENHA_ROOT_BD = pad_to_width(settings::SENHA_PADRAO_BD, 20);
  w->WW_DATABASE_BD = pad_to_width("sivre", 33);
  return true;
}

}  // namespace sivre
