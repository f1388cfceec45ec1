/*
 * Runs the secret-tool program once per operation and judges the result from its exit code or
 * printed text. Store, lookup and search all pass the same attributes, so they address the same
 * item.
 */
#pragma once

#include <QByteArray>
#include <QProcess>
#include <QStringList>

// secret-tool: another Secret Service client, writing and reading the vault's item.
namespace SecretTool {

struct Run {
    int exitCode = -1;
    QByteArray output;
};

inline Run run(const QStringList& arguments, const QByteArray& input = {})
{
    QProcess process;
    process.start(QStringLiteral("secret-tool"), arguments);
    process.write(input);
    // The store command reads the secret from standard input up to its end, so the channel must be
    // closed.
    process.closeWriteChannel();
    // A failed start lands here too and gives exit code -1, as a crash does below.
    if (!process.waitForFinished(20000))
        return {};
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, process.readAllStandardOutput()};
}

inline QStringList itemAttributes()
{
    return {QStringLiteral("service"), QStringLiteral(KELDRIN_APP_ID), QStringLiteral("account"), QStringLiteral("vault")};
}

inline bool store(const QByteArray& secret)
{
    return run(QStringList{QStringLiteral("store"), QStringLiteral("--label=written by another client")} + itemAttributes(),
               secret)
               .exitCode
        == 0;
}

inline QByteArray lookup() { return run(QStringList{QStringLiteral("lookup")} + itemAttributes()).output; }

inline int itemCount()
{
    const Run result = run(QStringList{QStringLiteral("search"), QStringLiteral("--all")} + itemAttributes());
    // The newline ties each match to the start of a line; a label on the very first line has none
    // before it and is added separately.
    return int(result.output.count("\nlabel = ")) + (result.output.startsWith("label = ") ? 1 : 0);
}

}  // namespace SecretTool
