#include "RingArc.h"

#include <QHash>
#include <QImage>
#include <QPainter>
#include <QQuickWindow>

#include <algorithm>
#include <cmath>

RingArc::RingArc(QQuickItem* parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void RingArc::setValue(qreal value)
{
    value = std::clamp(value, 0.0, 1.0);
    if (qFuzzyCompare(m_value + 1, value + 1))
        return;
    m_value = value;
    emit changed();
    update();
}

void RingArc::setColor(const QColor& color)
{
    if (m_color == color)
        return;
    m_color = color;
    emit changed();
    update();
}

void RingArc::setTrackColor(const QColor& color)
{
    if (m_trackColor == color)
        return;
    m_trackColor = color;
    emit changed();
    update();
}

void RingArc::setLineWidth(qreal width)
{
    if (qFuzzyCompare(m_lineWidth, width))
        return;
    m_lineWidth = width;
    emit changed();
    update();
}

namespace {

// Rings of the same period show the same value in the same frame: they share one drawing per
// quarter degree of arc, far below what shows at this size.
constexpr int stepsPerTurn = 1440;

struct Look {
    QRgb color, track;
    int lineWidth;  // hundredths
    QSize pixels;
    int ratio;      // hundredths
    int steps;
    bool operator==(const Look&) const = default;
};

size_t qHash(const Look& look, size_t seed = 0)
{
    return qHashMulti(seed, look.color, look.track, look.lineWidth, look.pixels.width(), look.pixels.height(),
                      look.ratio, look.steps);
}

QImage draw(const Look& look, QSizeF size, qreal lineWidth, qreal ratio)
{
    QImage image(look.pixels, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal inset = lineWidth / 2;
    const QRectF circle = QRectF(QPointF(0, 0), size).adjusted(inset, inset, -inset, -inset);
    QPen pen(QColor::fromRgba(look.track), lineWidth, Qt::SolidLine, Qt::FlatCap);
    painter.setPen(pen);
    painter.drawEllipse(circle);
    if (look.steps <= 0)
        return image;
    pen.setColor(QColor::fromRgba(look.color));
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    // Qt counts angles in sixteenths of a degree, counter-clockwise from three o'clock.
    painter.drawArc(circle, 90 * 16, -qRound(look.steps * 360.0 * 16 / stepsPerTurn));
    return image;
}

}  // namespace

void RingArc::paint(QPainter* painter)
{
    const qreal ratio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    const QSizeF area = size();
    const Look look{m_color.rgba(),
                    m_trackColor.rgba(),
                    qRound(m_lineWidth * 100),
                    QSize(int(std::ceil(area.width() * ratio)), int(std::ceil(area.height() * ratio))),
                    qRound(ratio * 100),
                    // The smallest value above nothing still shows as a dot.
                    m_value <= 0 ? 0 : std::max(1, qRound(m_value * stepsPerTurn))};
    if (look.pixels.isEmpty())
        return;
    static QHash<Look, QImage> drawings;
    auto found = drawings.constFind(look);
    if (found == drawings.cend()) {
        // A day of colour and size changes stays small; start afresh rather than track age.
        if (drawings.size() >= 2048)
            drawings.clear();
        found = drawings.insert(look, draw(look, area, m_lineWidth, ratio));
    }
    painter->drawImage(QPointF(0, 0), *found);
}
