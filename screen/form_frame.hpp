#pragma once
#include <string>
#include <string_view>
#include <variant>

#include "platform/base/clock.hpp"

namespace sivre {

// A field's value as a validity rule sees it: no value, a text, a number, a logical or a date.
using FieldValue = std::variant<std::monostate, std::string, double, bool, platform::Date>;

// The form's title row, frame, key-help line and field routines.
void G_TELA(std::string_view WAA, std::string_view WBB);
void G_LIMPA();
void G_BARHLP(int WBARRA, std::string_view WAA = {});
bool G_F2NAO();
bool G_CONSTR(const FieldValue& WAA);

}  // namespace sivre
