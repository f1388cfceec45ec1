#include "RingArc.h"

#include <QHash>
#include <QImage>
#include <QMutex>
#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGTexture>

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

RingArc::RingArc(QQuickItem* parent) : QQuickItem(parent)
{
    setFlag(ItemHasContents);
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
    const double sweep = look.steps * 2 * M_PI / stepsPerTurn;
    return RingArc::render(look.pixels, ratio, size, lineWidth, look.track, look.color, sweep);
}

// Source-over of a premultiplied colour at `coverage` onto a premultiplied pixel.
QRgb over(QRgb below, QRgb colour, double coverage)
{
    const double a = qAlpha(colour) / 255.0 * coverage;
    const auto mix = [&](int top, int under) { return int(std::lround(top * coverage + under * (1 - a))); };
    return qRgba(mix(qRed(colour), qRed(below)), mix(qGreen(colour), qGreen(below)), mix(qBlue(colour), qBlue(below)),
                 mix(qAlpha(colour), qAlpha(below)));
}

}  // namespace

namespace {

// What a ring's pixels are, whatever its arc: how much of each lies on the band, at what angle
// from twelve o'clock, and how much under the round cap at the top. Worked out once per size.
struct Geometry {
    std::vector<float> band, angle, topCap;
};

// How much of a pixel at `distance` from a stroke's centre line the stroke covers.
double coverage(double half, double distance) { return std::clamp(half + 0.5 - distance, 0.0, 1.0); }

const Geometry& geometryOf(QSize pixels, double cx, double cy, double radius, double half)
{
    struct Key {
        QSize pixels;
        double cx, cy, radius, half;
        bool operator==(const Key&) const = default;
    };
    thread_local std::vector<std::pair<Key, Geometry>> known;
    const Key key{pixels, cx, cy, radius, half};
    for (const auto& [k, geometry] : known) {
        if (k == key)
            return geometry;
    }
    if (known.size() >= 8)
        known.clear();
    Geometry geometry;
    const auto within = [half](double distance) { return float(coverage(half, distance)); };
    for (int y = 0; y < pixels.height(); ++y) {
        for (int x = 0; x < pixels.width(); ++x) {
            const double px = x + 0.5 - cx;
            const double py = y + 0.5 - cy;
            double angle = std::atan2(px, -py);  // clockwise from twelve o'clock
            if (angle < 0)
                angle += 2 * M_PI;
            geometry.band.push_back(within(std::abs(std::hypot(px, py) - radius)));
            geometry.angle.push_back(float(angle));
            geometry.topCap.push_back(within(std::hypot(px, py + radius)));
        }
    }
    known.emplace_back(key, std::move(geometry));
    return known.back().second;
}

}  // namespace

QImage RingArc::render(QSize pixels, qreal ratio, QSizeF size, qreal lineWidth, QRgb track, QRgb colour, qreal sweep)
{
    // Coverage worked out pixel by pixel: QPainter's antialiased fills hand their spans to Qt's
    // thread pool once a fill has about a hundred, and a ring's wake two threads for every drawing.
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    const double half = lineWidth * ratio / 2;
    const double cx = size.width() * ratio / 2;
    const double cy = size.height() * ratio / 2;
    const double radius = std::min(cx, cy) - half;
    const Geometry& geometry = geometryOf(pixels, cx, cy, radius, half);
    const double capX = radius * std::sin(sweep);
    const double capY = -radius * std::cos(sweep);
    // Only pixels near the arc's end can lie under its cap.
    const QRect nearCap = QRectF(cx + capX - half - 1, cy + capY - half - 1, 2 * half + 2, 2 * half + 2).toAlignedRect();
    const QRgb trackColour = qPremultiply(track);
    const QRgb arcColour = qPremultiply(colour);
    for (int y = 0, i = 0; y < pixels.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < pixels.width(); ++x, ++i) {
            const double band = geometry.band[i];
            double arc = 0;
            if (sweep >= 0) {
                // Clockwise from twelve o'clock; round caps at both ends.
                arc = std::max(geometry.angle[i] <= sweep ? band : 0.0, double(geometry.topCap[i]));
                if (nearCap.contains(x, y))
                    arc = std::max(arc, coverage(half, std::hypot(x + 0.5 - cx - capX, y + 0.5 - cy - capY)));
            }
            QRgb pixel = band > 0 ? over(0, trackColour, band) : 0;
            if (arc > 0)
                pixel = over(pixel, arcColour, arc);
            line[x] = pixel;
        }
    }
    return image;
}

namespace {

// The drawings of one window's scene graph, made and dropped on the thread that renders it.
class Textures {
public:
    static Textures& of(QQuickWindow* window)
    {
        static QMutex mutex;
        static QHash<QQuickWindow*, Textures*> windows;
        const QMutexLocker lock(&mutex);
        Textures*& textures = windows[window];
        if (!textures) {
            textures = new Textures;
            const auto forget = [window] {
                const QMutexLocker lock(&mutex);
                delete windows.take(window);
            };
            QObject::connect(window, &QQuickWindow::sceneGraphInvalidated, window, forget, Qt::DirectConnection);
            QObject::connect(window, &QObject::destroyed, forget);
        }
        return *textures;
    }

    std::shared_ptr<QSGTexture> get(QQuickWindow* window, const Look& look, QSizeF size, qreal lineWidth, qreal ratio)
    {
        if (const auto found = m_byLook.constFind(look); found != m_byLook.cend())
            return *found;
        // Rings move on together: drawings no ring shows any more go.
        if (m_byLook.size() >= 32)
            m_byLook.removeIf([](const auto& entry) { return entry.value().use_count() == 1; });
        std::shared_ptr<QSGTexture> texture(window->createTextureFromImage(draw(look, size, lineWidth, ratio)));
        m_byLook.insert(look, texture);
        return texture;
    }

private:
    QHash<Look, std::shared_ptr<QSGTexture>> m_byLook;
};

// Keeps its shared texture as long as it shows it.
class RingNode : public QSGNode {
public:
    explicit RingNode(QSGImageNode* image) : image(image)
    {
        image->setOwnsTexture(false);
        image->setFiltering(QSGTexture::Linear);
        appendChildNode(image);
    }
    QSGImageNode* image;
    std::shared_ptr<QSGTexture> texture;
};

}  // namespace

QSGNode* RingArc::updatePaintNode(QSGNode* old, UpdatePaintNodeData*)
{
    QQuickWindow* shownIn = window();
    const qreal ratio = shownIn->effectiveDevicePixelRatio();
    const QSizeF area = size();
    const Look look{m_color.rgba(),
                    m_trackColor.rgba(),
                    qRound(m_lineWidth * 100),
                    QSize(int(std::ceil(area.width() * ratio)), int(std::ceil(area.height() * ratio))),
                    qRound(ratio * 100),
                    // Nothing left still shows as a dot at the top.
                    std::max(1, qRound(m_value * stepsPerTurn))};
    auto* node = static_cast<RingNode*>(old);
    if (look.pixels.isEmpty()) {
        delete node;
        return nullptr;
    }
    if (!node)
        node = new RingNode(shownIn->createImageNode());
    node->texture = Textures::of(shownIn).get(shownIn, look, area, m_lineWidth, ratio);
    // A change too small to show keeps the drawing: nothing to repaint.
    if (node->image->texture() != node->texture.get())
        node->image->setTexture(node->texture.get());
    node->image->setRect(QRectF(QPointF(0, 0), QSizeF(look.pixels) / ratio));
    return node;
}
