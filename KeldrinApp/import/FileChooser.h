#pragma once

#include <platform/PortalFileChooser.h>

#include <QList>
#include <QObject>
#include <QStringList>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

class QWindow;
Q_MOC_INCLUDE(<QWindow>)

// "选择图片…" and "选择备份文件…": the desktop's chooser through the portal where one answers;
// otherwise the view shows Qt's dialog (fallbackNeeded) with the same title and filters.
class FileChooser : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Kind kind READ kind WRITE setKind NOTIFY kindChanged)
    Q_PROPERTY(bool open READ isOpen NOTIFY openChanged)
    Q_PROPERTY(QString title READ title NOTIFY kindChanged)
    Q_PROPERTY(QStringList nameFilters READ nameFilters NOTIFY kindChanged)
    Q_PROPERTY(bool multiple READ multiple NOTIFY kindChanged)
    // Where the chooser starts; empty: where the desktop likes.
    Q_PROPERTY(QString folder MEMBER m_folder NOTIFY folderChanged)
    Q_PROPERTY(QUrl folderUrl READ folderUrl NOTIFY folderChanged)

public:
    enum Kind { Images, Backup };
    Q_ENUM(Kind)

    explicit FileChooser(QObject* parent = nullptr);

    Kind kind() const { return m_kind; }
    void setKind(Kind kind);
    bool isOpen() const { return m_portal.isOpen(); }
    QString title() const;
    // Qt's dialog's form of the filters: "图片 (*.png *.jpg)".
    QStringList nameFilters() const;
    bool multiple() const { return m_kind == Images; }
    QUrl folderUrl() const { return m_folder.isEmpty() ? QUrl() : QUrl::fromLocalFile(m_folder); }

    Q_INVOKABLE void choose(QWindow* window);

signals:
    void chosen(const QList<QUrl>& files);
    void fallbackNeeded();
    void openChanged();
    void kindChanged();
    void folderChanged();

private:
    QList<Platform::PortalFileChooser::Filter> filters() const;
    // "*.json", "*.2fas"…: the endings of the backup formats' files.
    static QStringList backupPatterns();

    Kind m_kind = Images;
    QString m_folder;
    Platform::PortalFileChooser m_portal;
};
