#pragma once

namespace Platform {

// Keeps the process's memory, which holds the vault's secrets while unlocked, out of core files
// and away from ptrace by other processes of the same user, and has freed memory overwritten.
// Call first thing in main().
void hardenProcess();

}  // namespace Platform
