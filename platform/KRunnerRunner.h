#pragma once

#include <QDBusArgument>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QVariantMap>

namespace Platform {

class CodeSource;
class DesktopNotifications;

// One of a runner's actions, as KRunner lists them: (id, text, icon name).
struct RunnerAction {
    QString id;
    QString text;
    QString iconName;
};

// One match, as KRunner takes it: (id, text, icon name, type, relevance, properties).
struct RunnerMatch {
    QString id;
    QString text;
    QString iconName;
    int type = 0;
    double relevance = 0;
    QVariantMap properties;
};

// org.kde.krunner1: KRunner finds accounts and copies their codes, under the same rules as the
// GNOME Shell's search.
class KRunnerRunner : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.krunner1")

public:
    static const QString objectPath;  // "/runner"
    static const QString copyAction;  // the one action, "copy"
    // KRunner's match types.
    static constexpr int possibleMatch = 30;
    static constexpr int exactMatch = 100;

    KRunnerRunner(CodeSource* source, DesktopNotifications* notifications, const QString& applicationId,
                  QObject* parent = nullptr);

public slots:
    Q_SCRIPTABLE QList<Platform::RunnerAction> Actions();
    Q_SCRIPTABLE QList<Platform::RunnerMatch> Match(const QString& query);
    Q_SCRIPTABLE void Run(const QString& matchId, const QString& actionId);
    Q_SCRIPTABLE void Teardown() {}

private:
    CodeSource* m_source;
    DesktopNotifications* m_notifications;
    QString m_applicationId;
};

QDBusArgument& operator<<(QDBusArgument& argument, const RunnerAction& action);
const QDBusArgument& operator>>(const QDBusArgument& argument, RunnerAction& action);
QDBusArgument& operator<<(QDBusArgument& argument, const RunnerMatch& match);
const QDBusArgument& operator>>(const QDBusArgument& argument, RunnerMatch& match);

}  // namespace Platform

Q_DECLARE_METATYPE(Platform::RunnerAction)
Q_DECLARE_METATYPE(Platform::RunnerMatch)
