#include "RingArc.h"

#include <QPainter>

#include <algorithm>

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

void RingArc::paint(QPainter* painter)
{
    painter->setRenderHint(QPainter::Antialiasing);
    const qreal inset = m_lineWidth / 2;
    const QRectF circle = QRectF(0, 0, width(), height()).adjusted(inset, inset, -inset, -inset);
    QPen pen(m_trackColor, m_lineWidth, Qt::SolidLine, Qt::FlatCap);
    painter->setPen(pen);
    painter->drawEllipse(circle);
    if (m_value <= 0)
        return;
    pen.setColor(m_color);
    pen.setCapStyle(Qt::RoundCap);
    painter->setPen(pen);
    // Qt counts angles in sixteenths of a degree, counter-clockwise from three o'clock.
    painter->drawArc(circle, 90 * 16, -qRound(m_value * 360 * 16));
}
