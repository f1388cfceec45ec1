#pragma once

#include <QDBusArgument>
#include <QDBusContext>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QStringList>

namespace Platform {

class CodeSource;

// An account's name and current code, as `keldrin code` prints them.
struct CodeLine {
    QString title;
    QString code;
};

// Keldrin's own interface for its command line, on the application's bus name. While locked
// it answers only the error `lockedError`.
class CodeService : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "app.keldrin.Codes1")

public:
    static const QString interface;    // "app.keldrin.Codes1"
    static const QString lockedError;  // "app.keldrin.Codes1.Error.Locked"

    explicit CodeService(CodeSource* source, QObject* parent = nullptr);

    static QString objectPath(const QString& applicationId);

public slots:
    // Every account with a code that all the terms find.
    Q_SCRIPTABLE QList<Platform::CodeLine> Find(const QStringList& terms);
    // The titles of what the terms find; the code is copied only when there is exactly one.
    Q_SCRIPTABLE QStringList Copy(const QStringList& terms);

private:
    bool refuseWhileLocked();

    CodeSource* m_source;
};

// The command line's side: it asks a running instance and never starts one.
namespace CodeClient {

enum class Status {
    answered,
    locked,      // locked, or not running at all: no code either way
    unavailable  // no session bus, or an instance that did not answer
};

struct Answer {
    Status status = Status::unavailable;
    QList<CodeLine> codes;  // Find
    QStringList titles;     // Copy
};

Answer find(const QString& applicationId, const QStringList& terms);
Answer copy(const QString& applicationId, const QStringList& terms);

}  // namespace CodeClient

QDBusArgument& operator<<(QDBusArgument& argument, const CodeLine& line);
const QDBusArgument& operator>>(const QDBusArgument& argument, CodeLine& line);

}  // namespace Platform

Q_DECLARE_METATYPE(Platform::CodeLine)
