#pragma once

#include <QByteArray>
#include <QString>

// Overwrites a buffer that held a secret before it is released. The object must hold the only
// reference to its data; a shared copy would be detached and the original left untouched.
namespace KeldrinCore {

void wipe(QByteArray& bytes);
void wipe(QString& text);

}  // namespace KeldrinCore
