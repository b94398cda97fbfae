# Build settings: secrets and edition choices live here as cache variables, never in the sources.
# Each is checked for its length so that a wrong value stops the configure step, not a user.
set(CHAVE_CRIPTOGRAFIA "Sivre#Chave2026" CACHE STRING "Key of the configuration file and the update marker (15 characters)")
set(CHAVE_ACESSO_BD "sivrebd1" CACHE STRING "Main program's token, database edition; also the version updater's (8 characters)")
set(CHAVE_ACESSO_DBF "sivdbf01" CACHE STRING "Main program's token, DBF edition (8 characters)")
set(CHAVE_ACESSO_ATULINUX "atulinux2026ok" CACHE STRING "Token of the unpacked updater (14 characters)")
set(SENHA_PADRAO_BD "sv2026" CACHE STRING "Default database password offered by the form (6 characters)")
set(IP_PADRAO_POSTGRESQL "192.168.10.200" CACHE STRING "Default PostgreSQL address offered by the form (14 characters)")
set(EDICAO "B" CACHE STRING "Edition: B database, D DBF")
set(VARIANTE "D" CACHE STRING "Build letter: D console variant, W (or any other letter) Windows variant")
set_property(CACHE EDICAO PROPERTY STRINGS B D)

function(sivre_check_length var len)
  string(LENGTH "${${var}}" actual)
  if(NOT actual EQUAL ${len})
    message(FATAL_ERROR "${var} must have ${len} characters, it has ${actual}")
  endif()
  if(NOT "${${var}}" MATCHES "^[ -~]*$")
    message(FATAL_ERROR "${var} must hold printable ASCII characters only")
  endif()
endfunction()

# The main program's tokens are lower-case letters and digits; the updaters' tokens go
# inside double quotes on a shell command line, where " $ ` and \ would mean something.
foreach(var CHAVE_ACESSO_BD CHAVE_ACESSO_DBF)
  if(NOT "${${var}}" MATCHES "^[a-z0-9]*$")
    message(FATAL_ERROR "${var} must hold lower-case letters and digits only")
  endif()
endforeach()
if("${CHAVE_ACESSO_ATULINUX}" MATCHES "[\"$`\\]")
  message(FATAL_ERROR "CHAVE_ACESSO_ATULINUX must not hold \" $ ` or \\")
endif()

sivre_check_length(CHAVE_CRIPTOGRAFIA 15)
sivre_check_length(CHAVE_ACESSO_BD 8)
sivre_check_length(CHAVE_ACESSO_DBF 8)
sivre_check_length(CHAVE_ACESSO_ATULINUX 14)
sivre_check_length(SENHA_PADRAO_BD 6)
sivre_check_length(IP_PADRAO_POSTGRESQL 14)
if(NOT EDICAO MATCHES "^[BD]$")
  message(FATAL_ERROR "EDICAO must be B or D")
endif()
if(NOT VARIANTE MATCHES "^[A-Za-z]$")
  message(FATAL_ERROR "VARIANTE must be one letter")
endif()

# C++ string literal bodies: escape backslashes and quotes.
foreach(var CHAVE_CRIPTOGRAFIA CHAVE_ACESSO_BD CHAVE_ACESSO_DBF CHAVE_ACESSO_ATULINUX SENHA_PADRAO_BD
            IP_PADRAO_POSTGRESQL EDICAO VARIANTE)
  string(REPLACE "\\" "\\\\" esc "${${var}}")
  string(REPLACE "\"" "\\\"" esc "${esc}")
  set(${var}_LITERAL "${esc}")
endforeach()

set(SIVRE_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)
configure_file(${CMAKE_CURRENT_LIST_DIR}/build_settings.hpp.in ${SIVRE_GENERATED_DIR}/build_settings.hpp @ONLY)
