// Feeds arbitrary text to the import parser: links, export payloads and Base32 secrets.
#include "FuzzChecks.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!FuzzChecks::importHolds(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size))))
        abort();
    return 0;
}
