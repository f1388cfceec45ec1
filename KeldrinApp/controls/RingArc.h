#pragma once

#include <state/RingClock.h>
#include "RingGlide.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

// The countdown ring: track, arc and the seconds left in its middle. Every visible row steps it
// several times a second, all to the same value, so it follows the ring clock natively and the
// rings of a window share one drawing, held as a texture, per look.
class RingArc : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(RingClock* clock READ clock WRITE setClock NOTIFY changed)
    // Where the arc heads, 0–1 of the full circle from the top, clockwise; it glides there.
    Q_PROPERTY(qreal fraction READ fraction WRITE setFraction NOTIFY changed)
    Q_PROPERTY(qreal shown READ shown NOTIFY shownChanged)
    Q_PROPERTY(QString label READ label WRITE setLabel NOTIFY changed)
    Q_PROPERTY(QFont font READ font WRITE setFont NOTIFY changed)
    Q_PROPERTY(QColor labelColor READ labelColor WRITE setLabelColor NOTIFY changed)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY changed)
    Q_PROPERTY(QColor trackColor READ trackColor WRITE setTrackColor NOTIFY changed)
    Q_PROPERTY(qreal lineWidth READ lineWidth WRITE setLineWidth NOTIFY changed)

public:
    explicit RingArc(QQuickItem* parent = nullptr);

    RingClock* clock() const { return m_clock; }
    void setClock(RingClock* clock);
    qreal fraction() const { return m_glide.fraction(); }
    void setFraction(qreal fraction);
    // Where the arc stands now.
    qreal shown() const { return m_shown; }
    QString label() const { return m_label; }
    void setLabel(const QString& label);
    QFont font() const { return m_font; }
    void setFont(const QFont& font);
    QColor labelColor() const { return m_labelColor; }
    void setLabelColor(const QColor& color);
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
    void shownChanged();

protected:
    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData*) override;

private:
    void follow();
    template <typename T> void assign(T& member, const T& value);

    QPointer<RingClock> m_clock;
    RingGlide m_glide;
    qreal m_shown = 0;
    int m_drawnSteps = -1;  // the arc of the drawing on show, in steps of stepsPerTurn
    QString m_label;
    QFont m_font;
    QString m_fontKey;
    QColor m_labelColor = Qt::black;
    QColor m_color = Qt::blue;
    QColor m_trackColor = Qt::transparent;
    qreal m_lineWidth = 2;
};
