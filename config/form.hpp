#pragma once
#include <string>
#include <string_view>

namespace sivre {

// The configuration form: true once its save step has run, false when left with Esc.
bool CRIA_SIVRE_INI(std::string_view ignored);
bool C001();
bool C002();
bool C003();

// The database values as the form edits them. They belong to one run of the form
// and reach the record only at its save.
struct EditCopies {
  std::string WW_TIPO_BD;
  std::string WW_IP_BANCO_DADOS;
  std::string WW_USER_ROOT_BD;
  std::string WW_SENHA_ROOT_BD;
  std::string WW_DATABASE_BD;
};

// The edit copies of the form that is running; null while none runs. C003 reaches
// them here, and so does a test, from a key wait inside the form.
EditCopies* running_edit_copies();

}  // namespace sivre
