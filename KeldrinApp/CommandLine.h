#pragma once

#include <optional>

namespace CommandLine {

struct Request {
    // Set when the process should end now: 0 after an answer, 2 after a usage error, or what
    // `keldrin code` ends with.
    std::optional<int> exitStatus;
    // Started by the session bus for a search: no window until someone asks for it.
    bool windowless = false;
};

// Answers --version, --help and `keldrin code` and refuses what it does not know, before any
// window or keyring is touched.
Request handle(int argc, char* argv[]);

}  // namespace CommandLine
