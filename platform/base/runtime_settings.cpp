/*
 * A single RuntimeSettings is made on first use and shared; PREPARA_AMBIENTE turns exact off.
 */
#include "platform/base/runtime_settings.hpp"

namespace platform {

RuntimeSettings& runtime() {
  static RuntimeSettings settings;
  return settings;
}

}  // namespace platform
