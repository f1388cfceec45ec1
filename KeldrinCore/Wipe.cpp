/*
 * Zeroes a secret's buffer in place before releasing it, using explicit_bzero, which compilers do
 * not optimise away.
 */
#include "Wipe.h"

#include <string.h>

namespace KeldrinCore {

void wipe(QByteArray& bytes)
{
    if (!bytes.isEmpty())
        explicit_bzero(bytes.data(), size_t(bytes.size()));
    bytes.clear();
}

void wipe(QString& text)
{
    if (!text.isEmpty())
        explicit_bzero(text.data(), size_t(text.size()) * sizeof(QChar));
    text.clear();
}

}  // namespace KeldrinCore
