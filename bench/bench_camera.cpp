// Median time to analyse one 1280 x 720 camera frame, with and without a QR code in view. To
// keep up with a 30 fps camera without stutter it must stay under a third of 33 ms.
// Run: build/.../bench/bench_camera [frames]
#include "../tests/support/QrImages.h"

#include <camera/QrFrameAnalyzer.h>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QVideoFrame>
#include <QVideoFrameFormat>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

QVideoFrame nv12(const QImage& image)
{
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    QVideoFrame frame(QVideoFrameFormat(image.size(), QVideoFrameFormat::Format_NV12));
    frame.map(QVideoFrame::WriteOnly);
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(frame.bits(0) + y * frame.bytesPerLine(0), grey.constScanLine(y), size_t(image.width()));
    for (int y = 0; y < image.height() / 2; ++y)
        std::memset(frame.bits(1) + y * frame.bytesPerLine(1), 128, size_t(image.width()));
    frame.unmap();
    return frame;
}

// A desk seen by a webcam: soft gradient, some noise, and optionally a phone showing a code.
QImage scene(bool withCode)
{
    QImage image(1280, 720, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 1280, 720);
    gradient.setColorAt(0, QColor(70, 64, 60));
    gradient.setColorAt(1, QColor(150, 140, 128));
    painter.fillRect(image.rect(), gradient);
    for (int i = 0; i < 4000; ++i)
        painter.fillRect((i * 7919) % 1280, (i * 104729) % 720, 2, 2, QColor(100 + i % 60, 100 + i % 50, 100 + i % 40));
    if (withCode) {
        painter.fillRect(470, 110, 340, 500, QColor(20, 20, 20));
        const QString link = QStringLiteral("otpauth-migration://offline?data=CjEKCkhlbGxvId6tvu8SGEV4YW1wbGU6YWxpY2VAZ29vZ2xlLmNvbRoHRXhhbXBsZSABKAEwAhABGAEgACjr4JmDBA%3D%3D");
        painter.drawImage(500, 200, QrImages::barcode(link, ZXing::BarcodeFormat::QRCode, 4).scaled(280, 280));
    }
    return image;
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char* argv[])
{
    QGuiApplication app(argc, argv);
    const int frames = argc > 1 ? std::max(1, atoi(argv[1])) : 60;
    for (bool withCode : {false, true}) {
        const QVideoFrame frame = nv12(scene(withCode));
        QList<double> times;
        bool found = false;
        for (int i = 0; i < frames; ++i) {
            QElapsedTimer timer;
            timer.start();
            found = QrFrameAnalyzer::findLink(frame).has_value();
            times << timer.nsecsElapsed() / 1e6;
        }
        std::printf("1280x720 NV12 %-12s median %.2f ms per frame (budget 11.1 ms), found: %s\n",
                    withCode ? "with code" : "without code", median(times), found ? "yes" : "no");
    }
    return 0;
}
