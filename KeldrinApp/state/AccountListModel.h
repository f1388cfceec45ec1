#pragma once

#include <KeldrinCore/Models.h>

#include <QAbstractListModel>
#include <QList>

// The filtered account list as QML sees it. Rows are keyed by account id: a new list is applied
// as precise removals, moves and insertions, so rows that stay keep their delegates. Codes are
// computed from the current time on every read; nothing is cached.
class AccountListModel : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        IssuerRole,
        LabelRole,
        DisplayNameRole,
        AlgorithmRole,
        DigitsRole,
        PeriodRole,
        CounterBasedRole,
        CounterRole,
        CodeRole,          // the bare code
        FormattedCodeRole, // what the row shows: grouped digits, or the unsupported mark
        RemainingRole,
        StepRole,          // the period the code was computed with
        UnsupportedRole,
        AccountRole,
    };
    Q_ENUM(Role)

    explicit AccountListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<KeldrinCore::Account>& accounts() const { return m_rows; }
    void setAccounts(const QList<KeldrinCore::Account>& accounts);
    // The time codes are computed at; announces the time-based rows only.
    void setNow(KeldrinCore::Date now);

private:
    QList<KeldrinCore::Account> m_rows;
    KeldrinCore::Date m_now;
};
