#include "Wipe.h"

#include <alloca.h>
#include <malloc.h>
#include <stdlib.h>
#include <string.h>

#include <array>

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

void release(QString& text)
{
    if (text.isDetached())
        wipe(text);
    else
        text.clear();
}

void wipeSecrets(QList<Account>& accounts)
{
    for (const Account& account : std::as_const(accounts)) {
        const QString& secret = account.secret;
        // Literals and raw data have no header of their own and may be read-only: not ours.
        if (!secret.isEmpty() && secret.data_ptr().isMutable())
            explicit_bzero(const_cast<QChar*>(secret.constData()), size_t(secret.size()) * sizeof(QChar));
    }
    accounts.clear();
}

void scrubFreedMemory()
{
    // glibc's per-thread cache keeps up to 7 freed blocks of each small size as they were, even
    // where freed memory is overwritten. Take them out, zero them and hand them back.
    constexpr size_t smallest = 24;
    constexpr size_t largest = 1032;
    std::array<void*, 16> taken{};
    for (size_t size = smallest; size <= largest; size += 16) {
        for (void*& block : taken) {
            block = malloc(size);
            if (block)
                explicit_bzero(block, size);
        }
        for (void* block : taken)
            free(block);
    }
    malloc_trim(0);
}

__attribute__((noinline)) void scrubStack()
{
    constexpr size_t depth = 128 * 1024;
    char* below = static_cast<char*>(alloca(depth));
    explicit_bzero(below, depth);
    asm volatile("" : : "r"(below) : "memory");
}

}  // namespace KeldrinCore
