#pragma once

#include <QImage>
#include <QQuickPaintedItem>
#include <QVideoSink>
#include <QtQml/qqmlregistration.h>

#include <atomic>

// The live camera picture, filling the item and cropped to keep its proportions. Frames are
// converted on the thread that delivers them and handed to the GUI thread as small pictures, so
// the preview does not depend on a GPU renderer.
class CameraPreview : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVideoSink* videoSink READ videoSink CONSTANT)
    Q_PROPERTY(bool hasPicture READ hasPicture NOTIFY hasPictureChanged)

public:
    explicit CameraPreview(QQuickItem* parent = nullptr);
    ~CameraPreview() override;

    QVideoSink* videoSink() const { return m_sink; }
    bool hasPicture() const { return !m_picture.isNull(); }

    void paint(QPainter* painter) override;

signals:
    void hasPictureChanged();

protected:
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

private:
    void offerFrame(const QVideoFrame& frame);
    void show(const QImage& picture);

    QVideoSink* m_sink;
    QImage m_picture;                 // GUI thread only
    std::atomic<bool> m_converting = false;
    std::atomic<int> m_coverWidth = 1;  // device pixels the picture must cover
    std::atomic<int> m_coverHeight = 1;
};
