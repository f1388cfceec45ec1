// Feeds arbitrary bytes to the image decoder and QR reader.
#include "FuzzChecks.h"

#include <QCoreApplication>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!FuzzChecks::imageHolds(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size))))
        abort();
    return 0;
}
