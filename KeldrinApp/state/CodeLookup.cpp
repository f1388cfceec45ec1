/*
 * Answers searches from the shared AppState and keeps no accounts or codes of its own between
 * calls. find() gives each match an id; copy() takes such an id back and looks the account up
 * afresh. show() sets the search before it raises the window.
 */
#include "CodeLookup.h"

#include "AccountFilter.h"
#include "AppState.h"

#include <KeldrinCore/TOTP.h>

#include <QUuid>

using namespace KeldrinCore;

namespace {

// find() hands this text out and copy() compares it exactly, so an id in braces or upper case
// matches nothing.
QString idOf(const Account& account) { return account.id.toString(QUuid::WithoutBraces); }

}  // namespace

CodeLookup::CodeLookup(AppState& state, ShowWindow showWindow) : m_state(state), m_showWindow(std::move(showWindow))
{
}

bool CodeLookup::locked() const { return m_state.locked(); }

QList<Platform::CodeMatch> CodeLookup::find(const QStringList& terms) const
{
    QList<Platform::CodeMatch> matches;
    if (m_state.locked())
        return matches;
    // Terms count together, as the desktop's searches mean them: each one must be found.
    QList<Account> found = m_state.accounts();
    // Each pass filters what the last one left; with no terms, every account stays.
    for (const QString& term : terms)
        found = filterAccounts(found, term);
    // Read once, so all codes and remaining seconds in one answer belong to the same instant.
    const Date now = m_state.readClock();
    for (const Account& account : found) {
        const OTPCode code = TOTP::generate(account, now);
        Platform::CodeMatch match{idOf(account), account.displayName(), QString(), unsupportedCode};
        if (!code.unsupported) {
            match.code = code.code;
            match.description = code.isCounterBased
                                    ? formatCode(code.code)
                                    : QStringLiteral("%1 · 剩余 %2 秒").arg(formatCode(code.code)).arg(code.remaining);
        }
        matches << match;
    }
    return matches;
}

bool CodeLookup::copy(const QString& id)
{
    if (m_state.locked())
        return false;
    for (const Account& account : m_state.accounts()) {
        if (idOf(account) != id)
            continue;
        // Generated anew, so after a period change it differs from the code find() listed.
        const OTPCode code = TOTP::generate(account, m_state.readClock());
        if (code.unsupported)
            return false;
        m_state.copy(code.code);
        return true;
    }
    return false;
}

void CodeLookup::show(const QStringList& terms, const QString& startupToken)
{
    // While locked the window comes up as it is: the lock screen, the search left alone.
    if (!m_state.locked() && !terms.isEmpty())
        m_state.setSearchQuery(terms.join(QLatin1Char(' ')));
    m_showWindow(startupToken);
}
