#include "RingArc.h"

#include <QHash>
#include <QImage>
#include <QMutex>
#include <QPainter>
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

template <typename T> void RingArc::assign(T& member, const T& value)
{
    if (member == value)
        return;
    member = value;
    emit changed();
    update();
}

void RingArc::setLabel(const QString& label) { assign(m_label, label); }
void RingArc::setFont(const QFont& font)
{
    m_fontKey = font.key();  // worked out once: every drawing is looked up by it
    assign(m_font, font);
}
void RingArc::setLabelColor(const QColor& color) { assign(m_labelColor, color); }
void RingArc::setColor(const QColor& color) { assign(m_color, color); }
void RingArc::setTrackColor(const QColor& color) { assign(m_trackColor, color); }
void RingArc::setLineWidth(qreal width) { assign(m_lineWidth, width); }

void RingArc::setClock(RingClock* clock)
{
    if (m_clock == clock)
        return;
    if (m_clock)
        disconnect(m_clock, nullptr, this, nullptr);
    m_clock = clock;
    if (clock)
        connect(clock, &RingClock::msChanged, this, &RingArc::follow);
    emit changed();
    follow();
}

void RingArc::setFraction(qreal fraction)
{
    if (!m_glide.setFraction(std::clamp(fraction, 0.0, 1.0), m_clock ? m_clock->secondMs() : 0))
        return;
    emit changed();
    follow();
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
    QString label;
    QRgb labelColor;
    QString font;  // QFont::key()
    bool operator==(const Look&) const = default;
};

size_t qHash(const Look& look, size_t seed = 0)
{
    return qHashMulti(seed, look.color, look.track, look.lineWidth, look.pixels.width(), look.pixels.height(),
                      look.ratio, look.steps, look.label, look.labelColor, look.font);
}

QImage draw(const Look& look, QSizeF size, qreal lineWidth, qreal ratio)
{
    const double sweep = look.steps * 2 * M_PI / stepsPerTurn;
    return RingArc::render(look.pixels, ratio, size, lineWidth, look.track, look.color, sweep);
}

// The seconds in the middle, laid out once a second for every ring that shows them.
QImage drawLabel(const Look& look, QSizeF size, qreal ratio, const QFont& font)
{
    QImage image(look.pixels, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(QColor::fromRgba(look.labelColor));
    painter.drawText(QRectF(QPointF(0, 0), size), Qt::AlignCenter, look.label);
    return image;
}

// Source-over of `top` onto `image`, both premultiplied and of one size.
void compose(QImage& image, const QImage& top)
{
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        const auto* over = reinterpret_cast<const QRgb*>(top.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int keep = 255 - qAlpha(over[x]);
            if (keep == 255)
                continue;
            const auto mix = [&](int a, int b) { return a + (b * keep + 127) / 255; };
            line[x] = qRgba(mix(qRed(over[x]), qRed(line[x])), mix(qGreen(over[x]), qGreen(line[x])),
                            mix(qBlue(over[x]), qBlue(line[x])), mix(qAlpha(over[x]), qAlpha(line[x])));
        }
    }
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

void RingArc::follow()
{
    const double shown = m_clock ? m_glide.at(m_clock->ms()) : m_glide.fraction();
    if (shown != m_shown) {
        m_shown = shown;
        emit shownChanged();
    }
    // Nothing left still shows as a dot at the top.
    const int steps = std::max(1, qRound(shown * stepsPerTurn));
    // A change too small to show keeps the drawing: nothing to repaint.
    if (steps == m_drawnSteps)
        return;
    m_drawnSteps = steps;
    update();
}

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

    std::shared_ptr<QSGTexture> get(QQuickWindow* window, const Look& look, QSizeF size, qreal lineWidth, qreal ratio,
                                    const QFont& font)
    {
        if (const auto found = m_byLook.constFind(look); found != m_byLook.cend())
            return *found;
        // Rings move on together: drawings no ring shows any more go.
        if (m_byLook.size() >= 32)
            m_byLook.removeIf([](const auto& entry) { return entry.value().use_count() == 1; });
        QImage image = draw(look, size, lineWidth, ratio);
        if (!look.label.isEmpty())
            compose(image, label(look, size, ratio, font));
        std::shared_ptr<QSGTexture> texture(window->createTextureFromImage(image));
        m_byLook.insert(look, texture);
        return texture;
    }

private:
    const QImage& label(const Look& look, QSizeF size, qreal ratio, const QFont& font)
    {
        Look key = look;  // the arc plays no part in the label
        key.steps = 0;
        key.color = key.track = 0;
        if (const auto found = m_labels.constFind(key); found != m_labels.cend())
            return *found;
        // Every second of a period, in both colours.
        if (m_labels.size() >= 128)
            m_labels.clear();
        return *m_labels.insert(key, drawLabel(key, size, ratio, font));
    }

    QHash<Look, std::shared_ptr<QSGTexture>> m_byLook;
    QHash<Look, QImage> m_labels;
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
                    std::max(m_drawnSteps, 1),
                    m_label,
                    m_labelColor.rgba(),
                    m_fontKey};
    auto* node = static_cast<RingNode*>(old);
    if (look.pixels.isEmpty()) {
        delete node;
        return nullptr;
    }
    if (!node)
        node = new RingNode(shownIn->createImageNode());
    node->texture = Textures::of(shownIn).get(shownIn, look, area, m_lineWidth, ratio, m_font);
    if (node->image->texture() != node->texture.get())
        node->image->setTexture(node->texture.get());
    node->image->setRect(QRectF(QPointF(0, 0), QSizeF(look.pixels) / ratio));
    return node;
}
