/*
 * Answers the Shell's searches over D-Bus from a CodeSource and copies the code the user picks.
 * The Shell asks for ids, then for their names, then activates one. The source may be locked or
 * unlocked between these calls, so no results are kept here and the lock state is looked up anew.
 * While locked, unlockId stands in for the whole list.
 */
#include "ShellSearchProvider.h"

#include "CodeSource.h"
#include "DesktopNotifications.h"
#include "SingleInstance.h"

#include <QDBusMetaType>

namespace Platform {

const QString ShellSearchProvider::unlockId = QStringLiteral("unlock");
const QString ShellSearchProvider::unlockTitle = QStringLiteral("解锁 Keldrin");
const QString ShellSearchProvider::copiedNotice = QStringLiteral("已复制验证码");

QString startupTokenAt(uint timestamp)
{
    // 1234 becomes "_TIME1234"; 0 counts as no time given and yields no token.
    return timestamp == 0 ? QString() : QStringLiteral("_TIME%1").arg(timestamp);
}

ShellSearchProvider::ShellSearchProvider(CodeSource* source, DesktopNotifications* notifications,
                                         const QString& applicationId, QObject* parent)
    : QObject(parent), m_source(source), m_notifications(notifications), m_applicationId(applicationId)
{
    qDBusRegisterMetaType<QList<QVariantMap>>();
}

QString ShellSearchProvider::objectPath(const QString& applicationId)
{
    return SingleInstance::objectPath(applicationId) + QStringLiteral("/SearchProvider");
}

QStringList ShellSearchProvider::results(const QStringList& terms) const
{
    if (m_source->locked())
        return {unlockId};
    QStringList ids;
    for (const CodeMatch& match : m_source->find(terms))
        ids << match.id;
    return ids;
}

QStringList ShellSearchProvider::GetInitialResultSet(const QStringList& terms) { return results(terms); }

// Searched afresh, as the list may have changed since; within the first answer, unless that was
// the way in and the list has been unlocked since.
QStringList ShellSearchProvider::GetSubsearchResultSet(const QStringList& previousResults, const QStringList& terms)
{
    QStringList found = results(terms);
    // Previous a, b and found b, c leave b. If the previous answer was unlockId, filtering would
    // remove the accounts just unlocked, so the matches stay.
    if (!m_source->locked() && !previousResults.contains(unlockId))
        found.removeIf([&previousResults](const QString& id) { return !previousResults.contains(id); });
    return found;
}

QList<QVariantMap> ShellSearchProvider::GetResultMetas(const QStringList& identifiers)
{
    QList<QVariantMap> metas;
    // No clipboardText: the Shell would copy it itself, without the secret hint or the clearing.
    const auto meta = [this](const QString& id, const QString& name) {
        return QVariantMap{{QStringLiteral("id"), id}, {QStringLiteral("name"), name}, {QStringLiteral("gicon"), m_applicationId}};
    };
    // Account ids from before a lock get no metadata, so no title is given out while locked.
    if (m_source->locked()) {
        if (identifiers.contains(unlockId))
            metas << meta(unlockId, unlockTitle);
        return metas;
    }
    const QList<CodeMatch> all = m_source->find({});
    // The answer follows the order of the identifiers; an id no longer in the list is left out.
    for (const QString& id : identifiers) {
        for (const CodeMatch& match : all) {
            if (match.id != id)
                continue;
            QVariantMap found = meta(match.id, match.title);
            found.insert(QStringLiteral("description"), match.description);
            metas << found;
        }
    }
    return metas;
}

void ShellSearchProvider::ActivateResult(const QString& identifier, const QStringList&, uint timestamp)
{
    // Checked before the lock state, so the entry still opens the window when the list was
    // unlocked meanwhile.
    if (identifier == unlockId) {
        m_source->show({}, startupTokenAt(timestamp));
        return;
    }
    // A lock since the search, or a copy that fails, ends here without a notice.
    if (!m_source->locked() && m_source->copy(identifier))
        m_notifications->show(copiedNotice);
}

void ShellSearchProvider::LaunchSearch(const QStringList& terms, uint timestamp)
{
    m_source->show(terms, startupTokenAt(timestamp));
}

}  // namespace Platform
