#include "ProcessHardening.h"

#include <sys/prctl.h>
#include <sys/resource.h>

namespace Platform {

void hardenProcess()
{
    // Non-dumpable also makes /proc/<pid>/mem and ptrace attach refuse other unprivileged processes.
    prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
}

}  // namespace Platform
