#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariantMap>

class QWindow;

namespace Platform {

// The desktop's own file chooser, reached through the XDG desktop portal on the session bus.
// Every open() ends in exactly one signal, on the GUI thread: chosen, cancelled, or unavailable
// when no portal answers (the caller then offers its own dialog).
class PortalFileChooser : public QObject {
    Q_OBJECT

public:
    struct Filter {
        QString name;
        QStringList mimeTypes;
        QStringList globs;  // "*.json"; for files no MIME type names
    };

    explicit PortalFileChooser(QObject* parent = nullptr);

    // The first filter is the one selected at first; the chooser starts in `currentFolder` when
    // one is given.
    void open(QWindow* parent, const QString& title, const QString& acceptLabel, const QList<Filter>& filters,
              bool multiple = true, const QString& currentFolder = {});
    // A folder instead of files (portal version 3 and later); one folder comes back.
    void openFolder(QWindow* parent, const QString& title, const QString& acceptLabel,
                    const QString& currentFolder = {});
    // The save dialog, offering `currentName` in the folder the desktop picks; one file comes back.
    void save(QWindow* parent, const QString& title, const QString& acceptLabel, const QString& currentName);
    bool isOpen() const { return !m_requestPath.isEmpty(); }

signals:
    void chosen(const QList<QUrl>& files);
    void cancelled();
    void unavailable();

private slots:
    void response(uint code, const QVariantMap& results);

private:
    // Calls a FileChooser method whose answer arrives as a Response on its request object.
    void request(const QString& method, QWindow* parent, const QString& title, QVariantMap options);
    bool watch(const QString& path);
    void unwatch();

    QString m_requestPath;
    int m_nextToken = 0;
};

}  // namespace Platform
