/*
 * Answers KRunner's calls from a CodeSource. Match turns a typed line into rows, and Run receives
 * the id of the chosen row, which is either an account's id or the unlock row's. The unlock row
 * and the copy notice come from ShellSearchProvider, so both searches show the same texts. The
 * stream operators define how actions and matches travel over the bus.
 */
#include "KRunnerRunner.h"

#include "CodeSource.h"
#include "DesktopNotifications.h"
#include "ShellSearchProvider.h"

#include <QDBusMetaType>
#include <QRegularExpression>

namespace Platform {

const QString KRunnerRunner::objectPath = QStringLiteral("/runner");
const QString KRunnerRunner::copyAction = QStringLiteral("copy");

// Three strings in the order KRunner expects; reordering them changes the meaning without changing
// the signature.
QDBusArgument& operator<<(QDBusArgument& argument, const RunnerAction& action)
{
    argument.beginStructure();
    argument << action.id << action.text << action.iconName;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, RunnerAction& action)
{
    argument.beginStructure();
    argument >> action.id >> action.text >> action.iconName;
    argument.endStructure();
    return argument;
}

// The types matter as much as the order: three strings, an int, a double and a map of variants.
QDBusArgument& operator<<(QDBusArgument& argument, const RunnerMatch& match)
{
    argument.beginStructure();
    argument << match.id << match.text << match.iconName << match.type << match.relevance << match.properties;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, RunnerMatch& match)
{
    argument.beginStructure();
    argument >> match.id >> match.text >> match.iconName >> match.type >> match.relevance >> match.properties;
    argument.endStructure();
    return argument;
}

KRunnerRunner::KRunnerRunner(CodeSource* source, DesktopNotifications* notifications, const QString& applicationId,
                             QObject* parent)
    : QObject(parent), m_source(source), m_notifications(notifications), m_applicationId(applicationId)
{
    // The lists need registering as well as their elements, as the slots return lists.
    qDBusRegisterMetaType<RunnerAction>();
    qDBusRegisterMetaType<QList<RunnerAction>>();
    qDBusRegisterMetaType<RunnerMatch>();
    qDBusRegisterMetaType<QList<RunnerMatch>>();
}

QList<RunnerAction> KRunnerRunner::Actions()
{
    // The id comes back as Run's `actionId`, and a match offers this action by naming the id in
    // its "actions" property.
    return {{copyAction, QStringLiteral("复制验证码"), QStringLiteral("edit-copy")}};
}

QList<RunnerMatch> KRunnerRunner::Match(const QString& query)
{
    // KRunner hands over the line as typed; its words count as the Shell's terms do.
    static const QRegularExpression spaces(QStringLiteral("\\s+"));
    // Surrounding and repeated spaces yield no empty terms, and a blank line gives no matches, not
    // even the unlock row.
    const QStringList terms = query.split(spaces, Qt::SkipEmptyParts);
    if (terms.isEmpty())
        return {};
    if (m_source->locked()) {
        // While locked, any query gets this one row, which reveals nothing about the accounts. Its
        // empty "actions" list keeps the copy button off it.
        RunnerMatch unlock{ShellSearchProvider::unlockId, ShellSearchProvider::unlockTitle, m_applicationId,
                           possibleMatch, 0.5, {{QStringLiteral("actions"), QStringList()}}};
        return {unlock};
    }
    QList<RunnerMatch> matches;
    for (const CodeMatch& found : m_source->find(terms)) {
        // Compares the whole line as typed, ignoring case: for the title "Mail", the query "mail"
        // gives an exact match with relevance 1.0, while "mai" would give a possible match with
        // 0.7.
        const bool whole = found.title.compare(query, Qt::CaseInsensitive) == 0;
        matches << RunnerMatch{found.id,
                               found.title,
                               m_applicationId,
                               whole ? exactMatch : possibleMatch,
                               whole ? 1.0 : 0.7,
                               {{QStringLiteral("subtext"), found.description},
                                {QStringLiteral("actions"), found.code.isEmpty() ? QStringList() : QStringList{copyAction}}}};
    }
    return matches;
}

// The lock is checked again here because the application may have locked since the match was
// listed. The notice appears only if the copy succeeded, and an unknown action does nothing.
void KRunnerRunner::Run(const QString& matchId, const QString& actionId)
{
    // Handled before the lock check, since this row exists to bring up the window while locked.
    if (matchId == ShellSearchProvider::unlockId) {
        m_source->show({}, QString());
        return;
    }
    // Return on the match and its copy button do the same.
    if ((actionId.isEmpty() || actionId == copyAction) && !m_source->locked() && m_source->copy(matchId))
        m_notifications->show(ShellSearchProvider::copiedNotice);
}

}  // namespace Platform
