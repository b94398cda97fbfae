#pragma once

namespace platform {

// The run-time switch of the text helpers, set once at start-up: how `=` compares
// texts (hence here, below them). The field reader's switches live with it. Tests
// set the field directly and put it back after the case.
struct RuntimeSettings {
  bool exact = true;  // `=` compares exactly
};
RuntimeSettings& runtime();

}  // namespace platform
