/*
 * Both ends of the command line's bus interface. The service filters what its CodeSource finds
 * down to accounts that have a code, and answers with an error while locked. The client functions
 * both go through `ask`, which turns the bus reply into an Answer. The two ends share the
 * registered types, the object path and `lockedError`, so a change to any of these has to suit
 * both.
 */
#include "CodeService.h"

#include "CodeSource.h"
#include "SingleInstance.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusReply>

namespace Platform {

const QString CodeService::interface = QStringLiteral("app.keldrin.Codes1");
const QString CodeService::lockedError = QStringLiteral("app.keldrin.Codes1.Error.Locked");

namespace {

// Needed in the service and in the client's process alike, since each marshals these types.
// Registering again does no harm.
void registerTypes()
{
    qDBusRegisterMetaType<CodeLine>();
    qDBusRegisterMetaType<QList<CodeLine>>();
}

}  // namespace

// The field order is the wire format, a structure of two strings, and the reading operator must
// take them in the same order.
QDBusArgument& operator<<(QDBusArgument& argument, const CodeLine& line)
{
    argument.beginStructure();
    argument << line.title << line.code;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, CodeLine& line)
{
    argument.beginStructure();
    argument >> line.title >> line.code;
    argument.endStructure();
    return argument;
}

CodeService::CodeService(CodeSource* source, QObject* parent) : QObject(parent), m_source(source)
{
    registerTypes();
}

QString CodeService::objectPath(const QString& applicationId)
{
    return SingleInstance::objectPath(applicationId) + QStringLiteral("/Codes");
}

// Works only during a call from the bus, because the error goes to that call's sender. Once it is
// sent, Qt drops the slot's own return value, so callers just return an empty list.
bool CodeService::refuseWhileLocked()
{
    if (!m_source->locked())
        return false;
    sendErrorReply(lockedError, QStringLiteral("locked"));
    return true;
}

QList<CodeLine> CodeService::Find(const QStringList& terms)
{
    QList<CodeLine> lines;
    if (refuseWhileLocked())
        return lines;
    for (const CodeMatch& match : m_source->find(terms)) {
        if (!match.code.isEmpty())
            lines << CodeLine{match.title, match.code};
    }
    return lines;
}

QStringList CodeService::Copy(const QStringList& terms)
{
    QStringList titles;
    if (refuseWhileLocked())
        return titles;
    QList<CodeMatch> found = m_source->find(terms);
    // Accounts without a code are dropped before counting: if the terms find two accounts and one
    // has no code, one is left and its code is copied.
    found.removeIf([](const CodeMatch& match) { return match.code.isEmpty(); });
    for (const CodeMatch& match : found)
        titles << match.title;
    // With several matches nothing is copied, and the titles tell the caller what the terms
    // matched.
    if (found.size() == 1)
        m_source->copy(found.constFirst().id);
    return titles;
}

namespace CodeClient {

namespace {

Answer ask(const QString& applicationId, const QString& method, const QStringList& terms)
{
    registerTypes();
    // The status starts as `unavailable`, so each return below that sets nothing reports that.
    Answer answer;
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Without a session bus nothing can be running there.
    if (!bus.isConnected()) {
        answer.status = Status::locked;
        return answer;
    }
    // Not running is as good as locked; the bus must not start an instance to find out.
    const QDBusReply<bool> owned = bus.interface()->isServiceRegistered(applicationId);
    // If the check itself fails, the call below is still tried and decides the outcome.
    if (owned.isValid() && !owned.value()) {
        answer.status = Status::locked;
        return answer;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(applicationId, CodeService::objectPath(applicationId),
                                                       CodeService::interface, method);
    // The instance may quit between the check and this call, and the bus could then start a new
    // one.
    call.setAutoStartService(false);
    call << terms;
    // Blocks for at most 10 seconds; a timeout arrives as an error message and leaves the status
    // `unavailable`.
    const QDBusMessage reply = bus.call(call, QDBus::Block, 10000);
    if (reply.type() == QDBusMessage::ErrorMessage) {
        // The last two names mean the instance went away after the check, which counts as not
        // running.
        if (reply.errorName() == CodeService::lockedError
            || reply.errorName() == QStringLiteral("org.freedesktop.DBus.Error.ServiceUnknown")
            || reply.errorName() == QStringLiteral("org.freedesktop.DBus.Error.NameHasNoOwner"))
            answer.status = Status::locked;
        return answer;
    }
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 1)
        return answer;
    const QVariant value = reply.arguments().constFirst();
    if (method == QStringLiteral("Find"))
        answer.codes = qdbus_cast<QList<CodeLine>>(value);
    else
        answer.titles = qdbus_cast<QStringList>(value);
    answer.status = Status::answered;
    return answer;
}

}  // namespace

Answer find(const QString& applicationId, const QStringList& terms)
{
    return ask(applicationId, QStringLiteral("Find"), terms);
}

Answer copy(const QString& applicationId, const QStringList& terms)
{
    return ask(applicationId, QStringLiteral("Copy"), terms);
}

}  // namespace CodeClient

}  // namespace Platform
