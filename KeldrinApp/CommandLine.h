#pragma once

#include <optional>

namespace CommandLine {

// Answers --version and --help and refuses what it does not know, before any window, bus or
// keyring is touched. Returns the exit status when the process should end now (0 after an
// answer, 2 after a usage error); none when the application should start.
std::optional<int> handle(int argc, char* argv[]);

}  // namespace CommandLine
