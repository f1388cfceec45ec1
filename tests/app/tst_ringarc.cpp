// The countdown ring's drawing against what QPainter draws for the same ring.
#include <controls/RingArc.h>

#include <QPainter>
#include <QTest>

#include <cmath>

namespace {

// Draws the expected ring with QPainter: the whole track first, then the arc over it. A negative
// sweep leaves the arc out, which is how the "track only" row with -1.0 gets a bare circle.
QImage painted(QSize pixels, qreal ratio, QSizeF size, qreal lineWidth, QRgb track, QRgb colour, qreal sweep)
{
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    // A QImage made from a size starts with undefined pixels, so without this the comparison would
    // read leftover memory outside the ring.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // A pen is centred on its path, so the circle is inset by half the line width to keep the
    // stroke inside the image. For size 24 and width 2 it runs from 1 to 23, and the stroke's
    // outer edge touches 0 and 24.
    const QRectF circle = QRectF(QPointF(0, 0), size).adjusted(lineWidth / 2, lineWidth / 2, -lineWidth / 2, -lineWidth / 2);
    QPen pen(QColor::fromRgba(track), lineWidth, Qt::SolidLine, Qt::FlatCap);
    painter.setPen(pen);
    painter.drawEllipse(circle);
    if (sweep >= 0) {
        pen.setColor(QColor::fromRgba(colour));
        pen.setCapStyle(Qt::RoundCap);
        painter.setPen(pen);
        // drawArc counts in sixteenths of a degree from three o'clock, anticlockwise when
        // positive. 90 * 16 is therefore the top, and the minus sign turns the arc clockwise: a
        // sweep of M_PI / 2 becomes -1440, and 0.004 becomes -4, little more than the two round
        // caps.
        painter.drawArc(circle, 90 * 16, -qRound(sweep * 180 / M_PI * 16));
    }
    return image;
}

}  // namespace

class TestRingArc : public QObject {
    Q_OBJECT

private slots:
    void matchesPainter_data()
    {
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<QRgb>("track");
        QTest::addColumn<QRgb>("colour");
        QTest::addColumn<qreal>("sweep");
        const QRgb lightTrack = qRgba(0, 0, 0, 23), darkTrack = qRgba(255, 255, 255, 23);
        const QRgb accent = qRgb(0x5B, 0x5F, 0xE6), orange = qRgb(0xFF, 0x95, 0x00);
        QTest::newRow("track only") << 1.0 << lightTrack << accent << -1.0;
        QTest::newRow("a dot") << 1.0 << lightTrack << accent << 0.004;
        QTest::newRow("a quarter") << 1.0 << lightTrack << accent << M_PI / 2;
        QTest::newRow("most, dark") << 1.0 << darkTrack << orange << 5.5;
        QTest::newRow("full") << 1.0 << lightTrack << accent << 2 * M_PI;
        QTest::newRow("two device pixels a point") << 2.0 << darkTrack << accent << 2.0;
    }
    void matchesPainter()
    {
        QFETCH(qreal, ratio);
        QFETCH(QRgb, track);
        QFETCH(QRgb, colour);
        QFETCH(qreal, sweep);
        const QSizeF size(24, 24);
        const QSize pixels(int(24 * ratio), int(24 * ratio));
        const QImage ours = RingArc::render(pixels, ratio, size, 2, track, colour, sweep);
        const QImage reference = painted(pixels, ratio, size, 2, track, colour, sweep);
        QCOMPARE(ours.size(), reference.size());
        // Antialiasing may differ by a shade at the edges; the shape and colour may not.
        double total = 0;
        int worst = 0;
        for (int y = 0; y < pixels.height(); ++y) {
            for (int x = 0; x < pixels.width(); ++x) {
                const QRgb a = ours.pixel(x, y), b = reference.pixel(x, y);
                // A pixel counts by its worst channel, alpha included, so an error in one channel
                // is not averaged away by the other three.
                const int difference = std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                                 std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
                total += difference;
                worst = std::max(worst, difference);
            }
        }
        const double mean = total / (pixels.width() * pixels.height());
        // The mean is taken over the empty pixels too: at ratio 1 there are 576 pixels, so the
        // summed difference must stay below 2304. It catches a shift spread over the ring, while
        // the limit on the worst pixel catches a small spot that the mean would hide.
        QVERIFY2(mean < 4, qPrintable(QStringLiteral("mean difference %1").arg(mean)));
        QVERIFY2(worst < 128, qPrintable(QStringLiteral("largest difference %1").arg(worst)));
    }
};

QTEST_MAIN(TestRingArc)
#include "tst_ringarc.moc"
