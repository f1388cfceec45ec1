#pragma once

#include <QPointer>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

class ExportSession;
Q_MOC_INCLUDE("ExportSession.h")

// The session's current transfer code, drawn at a whole number of pixels a module (at least
// four) and centred; it keeps no copy of the picture.
class QrCodeImage : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ExportSession* session READ session WRITE setSession NOTIFY sessionChanged)

public:
    explicit QrCodeImage(QQuickItem* parent = nullptr);

    ExportSession* session() const { return m_session; }
    void setSession(ExportSession* session);
    void paint(QPainter* painter) override;

signals:
    void sessionChanged();

private:
    QPointer<ExportSession> m_session;
    QMetaObject::Connection m_pageConnection;
};
