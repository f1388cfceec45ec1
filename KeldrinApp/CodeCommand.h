#pragma once

#include <QStringList>

namespace CodeCommand {

extern const char* const lockedMessage;  // "Keldrin 已锁定：请先解锁"

// `keldrin code [--copy] [TEXT…]`: asks the running instance for the codes the words find and
// prints them, or copies the one it finds. 0: done; 1: nothing found, or more than one to copy;
// 2: locked, not running, or not answering.
int run(int argc, char* argv[], const QStringList& terms, bool copy);

}  // namespace CodeCommand
