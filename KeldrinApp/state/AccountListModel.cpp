/*
 * Serves a list of accounts to item views, with codes generated in data() from the time last
 * passed to setNow. setAccounts edits the rows in place in three passes: drop rows whose id is
 * gone, walk the target from the top fixing each row, then cut any surplus. Each structural step
 * runs inside its begin/end pair, as Qt requires. setNow changes the time and signals only the
 * roles that can differ, so views know what to read again.
 */
#include "AccountListModel.h"

#include <KeldrinCore/TOTP.h>

#include <QSet>

using namespace KeldrinCore;

AccountListModel::AccountListModel(QObject* parent) : QAbstractListModel(parent) {}

int AccountListModel::rowCount(const QModelIndex& parent) const
{
    // The list is flat: Qt may ask for the children of a row too, and a valid parent has none.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant AccountListModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Account& account = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case DisplayNameRole:
        return account.displayName();
    case IdRole:
        return account.id;
    case IssuerRole:
        return account.issuer;
    case LabelRole:
        return account.label;
    case AlgorithmRole:
        return displayName(account.algorithm);
    case DigitsRole:
        return account.digits;
    case PeriodRole:
        return account.period;
    case CounterBasedRole:
        return account.type == OtpType::hotp;
    case CounterRole:
        return account.counter;
    case AccountRole:
        return QVariant::fromValue(account);
    default:
        break;
    }
    // Only roles not answered above get this far, so reading an issuer or label generates no code.
    // An unknown role does generate one before it gets the empty value.
    const OTPCode code = TOTP::generate(account, m_now);
    switch (role) {
    case CodeRole:
        return code.code;
    case FormattedCodeRole:
        return code.unsupported ? unsupportedCode : formatCode(code.code);
    case RemainingRole:
        return code.remaining;
    case StepRole:
        return code.period;
    case UnsupportedRole:
        return code.unsupported;
    default:
        return {};
    }
}

// This map replaces the base class's, so Qt::DisplayRole has no name in QML; displayName gives the
// same text.
QHash<int, QByteArray> AccountListModel::roleNames() const
{
    return {
        {IdRole, "accountId"},
        {IssuerRole, "issuer"},
        {LabelRole, "label"},
        {DisplayNameRole, "displayName"},
        {AlgorithmRole, "algorithm"},
        {DigitsRole, "digits"},
        {PeriodRole, "period"},
        {CounterBasedRole, "counterBased"},
        {CounterRole, "counter"},
        {CodeRole, "code"},
        {FormattedCodeRole, "formattedCode"},
        {RemainingRole, "remaining"},
        {StepRole, "step"},
        {UnsupportedRole, "unsupported"},
        {AccountRole, "account"},
    };
}

void AccountListModel::setAccounts(const QList<Account>& target)
{
    QSet<QUuid> targetIds;
    targetIds.reserve(target.size());
    for (const Account& account : target)
        targetIds.insert(account.id);

    // Removals, bottom up, in contiguous runs.
    for (int row = int(m_rows.size()) - 1; row >= 0;) {
        if (targetIds.contains(m_rows[row].id)) {
            --row;
            continue;
        }
        // Rows A B C D with target A, D: at row 2, first walks back to 1, B and C leave in one
        // removal, and the scan resumes at row 0. Working upward keeps the indexes still to be
        // visited valid.
        int first = row;
        while (first > 0 && !targetIds.contains(m_rows[first - 1].id))
            --first;
        beginRemoveRows({}, first, row);
        m_rows.remove(first, row - first + 1);
        endRemoveRows();
        row = first - 1;
    }

    // Taken after the removals, so every id in it is also in the target.
    QSet<QUuid> presentIds;
    presentIds.reserve(m_rows.size());
    for (const Account& account : m_rows)
        presentIds.insert(account.id);

    // Moves and insertions, top down; the rows before `row` already match the target.
    for (int row = 0; row < target.size(); ++row) {
        const Account& wanted = target[row];
        if (row < m_rows.size() && m_rows[row].id == wanted.id) {
            if (!(m_rows[row] == wanted)) {
                m_rows[row] = wanted;
                emit dataChanged(index(row), index(row));
            }
            continue;
        }
        int from = row + 1;
        if (presentIds.contains(wanted.id)) {
            while (from < m_rows.size() && m_rows[from].id != wanted.id)
                ++from;
        }
        // Found further down: move it up. (A repeated id found nowhere is inserted.)
        if (from < m_rows.size()) {
            beginMoveRows({}, from, from, {}, row);
            m_rows.move(from, row);
            endMoveRows();
            if (!(m_rows[row] == wanted)) {
                m_rows[row] = wanted;
                emit dataChanged(index(row), index(row));
            }
            continue;
        }
        // New rows go in as one run; a repeated id goes in alone.
        const bool repeated = presentIds.contains(wanted.id);
        // Rows A with target A, X, Y: X at row 1 starts a run that Y extends to last = 2, so both
        // go in under one signal and the loop goes on at row 3.
        int last = row;
        while (!repeated && last + 1 < target.size() && !presentIds.contains(target[last + 1].id))
            ++last;
        beginInsertRows({}, row, last);
        for (int i = row; i <= last; ++i)
            m_rows.insert(i, target[i]);
        endInsertRows();
        row = last;
    }

    // Only a list that repeats an id leaves surplus rows behind.
    if (m_rows.size() > target.size()) {
        // The first pass keeps both rows of an id held twice; if the target names it once, the
        // extra row is cut here.
        beginRemoveRows({}, int(target.size()), int(m_rows.size()) - 1);
        m_rows.resize(target.size());
        endRemoveRows();
    }
}

void AccountListModel::setNow(Date now)
{
    const Date before = m_now;
    // Stored before the signals, because views may call data() from within dataChanged and must
    // get the new time.
    m_now = now;
    static const QList<int> codeRoles = {CodeRole, FormattedCodeRole, RemainingRole, StepRole, UnsupportedRole};
    static const QList<int> countdownRoles = {RemainingRole};
    // Counter-based rows show the same code at every time: leave them alone. A time-based row's
    // code changes once a period; in between, only its countdown does.
    enum Change { none, countdown, code };
    QList<Change> changes;
    changes.reserve(m_rows.size());
    for (const Account& account : m_rows) {
        if (account.type == OtpType::hotp)
            changes << none;
        else
            changes << (TOTP::timeStep(account, before) == TOTP::timeStep(account, now) ? countdown : code);
    }
    // Neighbouring rows with the same change share one signal. Changes none, countdown, countdown,
    // code give two: rows 1 to 2 with the remaining time alone, then row 3 with the code roles.
    for (int row = 0; row < changes.size();) {
        int last = row;
        while (last + 1 < changes.size() && changes[last + 1] == changes[row])
            ++last;
        if (changes[row] != none)
            emit dataChanged(index(row), index(last), changes[row] == code ? codeRoles : countdownRoles);
        row = last + 1;
    }
}
