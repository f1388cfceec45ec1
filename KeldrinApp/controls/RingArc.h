#pragma once

#include <QColor>
#include <QImage>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

// The countdown ring's track and arc. Every visible row redraws it several times a second, all
// with the same value: the rings of a window share one drawing, held as a texture, per look.
class RingArc : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal value READ value WRITE setValue NOTIFY changed)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY changed)
    Q_PROPERTY(QColor trackColor READ trackColor WRITE setTrackColor NOTIFY changed)
    Q_PROPERTY(qreal lineWidth READ lineWidth WRITE setLineWidth NOTIFY changed)

public:
    explicit RingArc(QQuickItem* parent = nullptr);

    qreal value() const { return m_value; }
    void setValue(qreal value);
    QColor color() const { return m_color; }
    void setColor(const QColor& color);
    QColor trackColor() const { return m_trackColor; }
    void setTrackColor(const QColor& color);
    qreal lineWidth() const { return m_lineWidth; }
    void setLineWidth(qreal width);


    // The drawing of a ring `size` points wide at `ratio` device pixels a point: the track, and
    // over it the arc from twelve o'clock clockwise through `sweep` radians (none when negative).
    static QImage render(QSize pixels, qreal ratio, QSizeF size, qreal lineWidth, QRgb track, QRgb colour,
                         qreal sweep);

signals:
    void changed();

protected:
    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData*) override;

private:
    qreal m_value = 0;  // 0–1 of the full circle, starting at the top, clockwise
    QColor m_color = Qt::blue;
    QColor m_trackColor = Qt::transparent;
    qreal m_lineWidth = 2;
};
