#pragma once
#include <string>

namespace sivre {

// Installs the version package waiting in the current directory: the description
// "sivretual.ini" names an archive and three further files; the archive is unpacked,
// the updater it holds is run with its token, and once the update has completed the
// four named files are deleted. Always returns to its caller.
//
// The update counts as completed when the updater has removed the package's
// completion marker: the file "sivreatual.ini" when the package brought one (present
// when the call began, or unpacked from the archive), otherwise the description
// "sivretual.ini" itself. Until then every file of the package stays, so a failed or
// refused run is taken up again by the next call.
void FAZ_ATUALIZACAO_DE_VERSAO();

// Tells the user that the file of users and stations is to be locked; locks nothing.
bool TRAVAR_ARQ_USUARIO_ESTACOES();

// Splits the description text at "//" into the four names (each emptied first).
// True when the text reached a fourth name, that is held at least three separators.
bool OBTER_CAMPOS_SIVREATUAL(const std::string& W_SIVRETUAL_INI, std::string& W_VE79790_DOS,
                             std::string& W_VER79790_SVR, std::string& W_ATUALIZA_EXE, std::string& W_SIVRE_VER);

// The station lock that FAZ_ATUALIZACAO_DE_VERSAO asks before it takes a package;
// the default is TRAVAR_ARQ_USUARIO_ESTACOES.
class StationLock {
 public:
  virtual ~StationLock() = default;
  virtual bool lock() { return TRAVAR_ARQ_USUARIO_ESTACOES(); }
};
// The lock in force: the installed one, else the default.
StationLock& station_lock();
// A test plugs in with install_station_lock(&its_lock); nullptr puts the default back.
void install_station_lock(StationLock* lock);

}  // namespace sivre
