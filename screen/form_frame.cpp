/*
 * Draws the fixed parts of a form and checks a field's value: the title row, the frame, the
 * key-help text on the status row, and the refusal of an empty field. Each drawing routine sets
 * the colour it needs from the globals before it draws, and G_BARHLP and G_CONSTR pass their text
 * to G_MENS and G_ERRO.
 */
#include "screen/form_frame.hpp"

#include <string>

#include "globals/globals.hpp"
#include "platform/base/text.hpp"
#include "platform/terminal/console.hpp"
#include "platform/terminal/keys.hpp"
#include "platform/terminal/screen_model.hpp"
#include "screen/status.hpp"

namespace sivre {

using platform::con;

void G_TELA(std::string_view WAA, std::string_view WBB) {
  std::string name = platform::upper(WBB);
  // Upper-cased and padded to eight characters, so "cad" is written as "CAD" and five blanks.
  if (name.size() < 8) name.append(8 - name.size(), ' ');
  con().set_colour(G().VCOR_PADRAO);
  con().clear(2, 1, 2, 71);
  con().write_at(2, 2, name);
  // Written after the name, so a long title covers the end of it.
  con().write_at(2, centred_start_column(WAA.size()), WAA);
}

void G_LIMPA() {
  con().set_colour(G().VCOR_PADRAO);
  con().clear(4, 0, 23, 79);
  con().box(1, 0, 23, 79, platform::kFrameSingle);
  con().box(3, 1, 3, 78, platform::kFrameSingle);
  // A one-byte string of byte 179, laid on both ends of row 3 after the two boxes are drawn, so
  // those two cells end up holding it.
  const std::string side(1, static_cast<char>(179));
  con().write_at(3, 0, side);
  con().write_at(3, 79, side);
  con().set_cursor(true);
}

void G_BARHLP(int WBARRA, std::string_view /*WAA: never read*/) {
  switch (WBARRA) {
    case 1: G_MENS("ESC-Volta       Alt_F-Ajuda       F2-Tabelas"); break;
    case 11: G_MENS("ESC-Volta       Alt_F-Ajuda       F2-Tabelas      Page_Down-Finaliza"); break;
    case 2: G_MENS("ESC-Volta       Alterar       Excluir"); break;
    case 3: G_MENS("ESC-Volta        Grava"); break;
    case 4: G_MENS("Aguarde, Processando ..."); break;
    case 5: G_MENS(" "); break;
    case 6:
      G_MENS("Digite qualquer tecla para continuar");
      // Only case 6 reads a key after its message; a number not listed leaves the status row as it
      // was.
      con().inkey(0);
      break;
    default: break;
  }
}

bool G_F2NAO() { return true; }

namespace {

// Empty by type: no value, blank text, the number 0, false, or a default-constructed Date.
bool is_empty(const FieldValue& v) {
  struct {
    bool operator()(std::monostate) const { return true; }
    bool operator()(const std::string& s) const { return platform::is_blank_text(s); }
    bool operator()(double d) const { return d == 0; }
    bool operator()(bool b) const { return !b; }
    bool operator()(const platform::Date& d) const { return d == platform::Date{}; }
  } visitor;
  return std::visit(visitor, v);
}

}  // namespace

bool G_CONSTR(const FieldValue& WAA) {
  // Moving up out of a field is never refused.
  if (con().last_key() == platform::key::Up) return true;
  if (is_empty(WAA)) {
    G_ERRO("O Campo nao foi informado...");
    return false;
  }
  return true;
}

}  // namespace sivre
