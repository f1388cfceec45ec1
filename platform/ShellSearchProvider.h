#pragma once

#include <QList>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

namespace Platform {

class CodeSource;
class DesktopNotifications;

// org.gnome.Shell.SearchProvider2: the Shell's overview finds accounts and copies their codes.
// While locked every search answers one result, which brings up the lock screen.
class ShellSearchProvider : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.gnome.Shell.SearchProvider2")

public:
    static const QString unlockId;     // the one result while locked
    static const QString unlockTitle;  // "解锁 Keldrin"
    static const QString copiedNotice;  // "已复制验证码"

    ShellSearchProvider(CodeSource* source, DesktopNotifications* notifications, const QString& applicationId,
                        QObject* parent = nullptr);

    // The provider's path for the application id: its own path, under SearchProvider.
    static QString objectPath(const QString& applicationId);

public slots:
    Q_SCRIPTABLE QStringList GetInitialResultSet(const QStringList& terms);
    Q_SCRIPTABLE QStringList GetSubsearchResultSet(const QStringList& previousResults, const QStringList& terms);
    Q_SCRIPTABLE QList<QVariantMap> GetResultMetas(const QStringList& identifiers);
    Q_SCRIPTABLE void ActivateResult(const QString& identifier, const QStringList& terms, uint timestamp);
    Q_SCRIPTABLE void LaunchSearch(const QStringList& terms, uint timestamp);

private:
    QStringList results(const QStringList& terms) const;

    CodeSource* m_source;
    DesktopNotifications* m_notifications;
    QString m_applicationId;
};

// The X11 startup token that carries the time of the user's click or key.
QString startupTokenAt(uint timestamp);

}  // namespace Platform
