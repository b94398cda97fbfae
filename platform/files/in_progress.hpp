#pragma once
// For a fatal signal's handler: the copy or whole-file write under way must not
// leave its temporary file behind when the process dies.

namespace platform::fs {

// Removes the temporary file of the copy or whole-file write under way, if there is
// one. Async-signal-safe: it reads a fixed buffer and calls unlink, nothing else.
void remove_copy_in_progress() noexcept;

}  // namespace platform::fs
