#pragma once

#include <QByteArray>

// The fingerprint daemon on the system bus.
namespace KeldrinCore::Fprintd {

// Whether the default reader has fingers enrolled for `user`. No system bus, no daemon or no
// answer within a moment gives false.
bool hasEnrolledFingers(const QByteArray& user);

}  // namespace KeldrinCore::Fprintd
