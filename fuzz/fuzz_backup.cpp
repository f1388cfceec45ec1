// Feeds arbitrary bytes to the backup readers: detection, then reading with the seeds' password.
#include "FuzzChecks.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!FuzzChecks::backupHolds(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size))))
        abort();
    return 0;
}
