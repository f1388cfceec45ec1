#include "ProcessHardening.h"

#include <malloc.h>
#include <sys/prctl.h>
#include <sys/resource.h>

namespace Platform {

void hardenProcess()
{
    // Non-dumpable also makes /proc/<pid>/mem and ptrace attach refuse other unprivileged processes.
    prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    // Freed memory is overwritten on release, so that what Qt and the libraries free (the parsed
    // vault document, code computations) does not linger; KeldrinCore::scrubFreedMemory covers
    // the per-thread cache this skips.
    mallopt(M_PERTURB, 0xA5);
}

}  // namespace Platform
