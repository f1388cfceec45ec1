#pragma once

#include <KeldrinCore/Models.h>

#include <QByteArray>
#include <QList>
#include <QString>

// Overwrites a buffer that held a secret before it is released. The object must hold the only
// reference to its data; a shared copy would be detached and the original left untouched.
namespace KeldrinCore {

void wipe(QByteArray& bytes);
void wipe(QString& text);

// Wipes the text when this is its only reference; otherwise only lets go of it, since the
// buffer is someone else's (a secret handed in unchanged, for instance).
void release(QString& text);

// Overwrites the secrets in the buffers that every copy of these accounts shares, then empties
// the list. Only for accounts being dropped everywhere at once: any other copy sees zeros.
void wipeSecrets(QList<Account>& accounts);

// Zeroes the freed blocks this thread's allocator keeps aside for reuse (the process's freed
// memory is otherwise overwritten on release, see Platform::hardenProcess) and returns free
// pages to the system.
void scrubFreedMemory();

// Zeroes the stack below the caller, where the calls it made left their locals (a parsed
// document, a decrypted block); for worker threads whose stacks outlive the work.
void scrubStack();

}  // namespace KeldrinCore
