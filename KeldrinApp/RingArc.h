#pragma once

#include <QColor>
#include <QImage>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

// The countdown ring's track and arc, painted natively: it redraws several times a second for
// every visible row, which a script-driven canvas made costly.
class RingArc : public QQuickPaintedItem {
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

    void paint(QPainter* painter) override;

    // The drawing of a ring `size` points wide at `ratio` device pixels a point: the track, and
    // over it the arc from twelve o'clock clockwise through `sweep` radians (none when negative).
    static QImage render(QSize pixels, qreal ratio, QSizeF size, qreal lineWidth, QRgb track, QRgb colour,
                         qreal sweep);

signals:
    void changed();

private:
    qreal m_value = 0;  // 0–1 of the full circle, starting at the top, clockwise
    QColor m_color = Qt::blue;
    QColor m_trackColor = Qt::transparent;
    qreal m_lineWidth = 2;
};
