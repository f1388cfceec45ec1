#pragma once

#include <KeldrinCore/Models.h>

#include <QString>

// How Keldrin's accounts are stated when they leave.
namespace KeldrinCore::ExportFields {

// "SHA1", "SHA256" or "SHA512": the algorithm Keldrin computes the codes with.
QString algorithmName(OtpAlgorithm algorithm);
// Marks the content of the Aegis vaults Keldrin writes (Aegis reads the keys it knows and passes
// over the rest), so that Keldrin reads its own names back as they went out.
inline constexpr char ownAegisMark[] = "keldrin";
inline constexpr int ownAegisVersion = 1;

// "hotp", "steam" or "totp", as links and Aegis name the kinds.
QString typeName(OtpType type);

// The secret in canonical Base32 (upper case, no padding); as stored when it does not decode.
QString secret(const QString& stored);

}  // namespace KeldrinCore::ExportFields
