#include "update/server_copy.hpp"

#include <csignal>
#include <cstddef>

#include "globals/globals.hpp"
#include "platform/base/text.hpp"
#include "platform/files/files.hpp"
#include "platform/files/in_progress.hpp"
#include "platform/terminal/console.hpp"
#include "screen/status.hpp"

namespace sivre {

namespace fs = platform::fs;
using platform::quoted;

namespace {

// TEMPORARY HOOK, to go once the terminal's fatal-signal handler itself calls
// platform::fs::remove_copy_in_progress() first: while a copy runs, the signals
// that end the program remove the copy's temporary, then take their earlier road.
constexpr int kEndingSignals[] = {SIGINT,  SIGTERM, SIGHUP,  SIGQUIT,   SIGPIPE, SIGALRM,
                                  SIGUSR1, SIGUSR2, SIGXCPU, SIGVTALRM, SIGPROF};
constexpr std::size_t kEndingCount = sizeof kEndingSignals / sizeof kEndingSignals[0];
struct sigaction g_before_copy[kEndingCount];

void remove_temporary_then_go_on(int sig, siginfo_t* info, void* context) {
  fs::remove_copy_in_progress();
  for (std::size_t i = 0; i < kEndingCount; ++i) {
    if (kEndingSignals[i] != sig) continue;
    const struct sigaction& before = g_before_copy[i];
    ::sigaction(sig, &before, nullptr);
    if (before.sa_flags & SA_SIGINFO) {
      before.sa_sigaction(sig, info, context);
    } else if (before.sa_handler == SIG_DFL) {
      ::raise(sig);
      sigset_t only;
      sigemptyset(&only);
      sigaddset(&only, sig);
      ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
    } else if (before.sa_handler != SIG_IGN) {
      before.sa_handler(sig);
    }
  }
}

class TemporaryGoesWithTheProgram {
 public:
  TemporaryGoesWithTheProgram() {
    struct sigaction sa {};
    sa.sa_sigaction = remove_temporary_then_go_on;
    sa.sa_flags = SA_SIGINFO;
    sigemptyset(&sa.sa_mask);
    for (int sig : kEndingSignals) sigaddset(&sa.sa_mask, sig);
    for (std::size_t i = 0; i < kEndingCount; ++i) {
      ::sigaction(kEndingSignals[i], nullptr, &g_before_copy[i]);
      installed_[i] = !(g_before_copy[i].sa_handler == SIG_IGN && !(g_before_copy[i].sa_flags & SA_SIGINFO));
      if (installed_[i]) ::sigaction(kEndingSignals[i], &sa, nullptr);
    }
  }
  ~TemporaryGoesWithTheProgram() {
    for (std::size_t i = 0; i < kEndingCount; ++i)
      if (installed_[i]) ::sigaction(kEndingSignals[i], &g_before_copy[i], nullptr);
  }
  TemporaryGoesWithTheProgram(const TemporaryGoesWithTheProgram&) = delete;
  TemporaryGoesWithTheProgram& operator=(const TemporaryGoesWithTheProgram&) = delete;

 private:
  bool installed_[kEndingCount] = {};
};

}  // namespace

void end_unless_on_server(const std::string& W_ARQ_SERVIDOR) {
  if (fs::exists(W_ARQ_SERVIDOR)) return;
  G_ERRO("Nao Achou no Servidor " + quoted(W_ARQ_SERVIDOR));
  end_program();
}

void copy_from_server(const std::string& W_SIVRECON, const std::string& W_ARQ_SERVIDOR, const std::string& target,
                      std::int64_t W_TOTAL_BYTES) {
  G_MENS("Espere, Atualizando " + quoted(W_SIVRECON));
  platform::con().flush();  // seen while the copy runs

  if (fs::exists(target)) fs::remove(target);
  if (fs::exists(target)) {
    G_ERRO("Nao Conseguiu Atualizar, reinicie o computador e tente novamente");
    end_program();
  }

  // Flushed to disk before it takes the name: a staging copy is renamed to the
  // name in use, and a copy with the server's size and time is never fetched again,
  // so after a power cut it must hold the server's bytes, not a hole. Until then the
  // bytes stand under a temporary name of their own, so that no other start runs or
  // stamps half a copy and a signal leaves nothing behind.
  std::int64_t WBYTES = 0;
  {
    const TemporaryGoesWithTheProgram hook;
    WBYTES = fs::copy(W_ARQ_SERVIDOR, target, fs::Sync::yes);
  }
  if (WBYTES != W_TOTAL_BYTES || WBYTES == 0) {
    G_ERRO("Erro Ao Copiar o Arquivo " + quoted(W_ARQ_SERVIDOR));
    if (fs::exists(target)) fs::remove(target);
    end_program();
  }
}

}  // namespace sivre
