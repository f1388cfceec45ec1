#include "../support/QrImages.h"

#include <CameraScanner.h>

#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>
#include <QCameraDevice>
#include <QMediaDevices>
#include <QVideoFrameFormat>

#include <cstring>

using namespace KeldrinCore;

namespace {

const QString keyLink = QStringLiteral("otpauth://totp/Acme:alice?secret=JBSWY3DPEHPK3PXP&issuer=Acme");
const QString otherLink = QStringLiteral("otpauth://totp/Acme:bob?secret=JBSWY3DPEHPK3PXP&issuer=Acme");
const QString webAddress = QStringLiteral("https://example.com/otpauth");

// A 1280 x 720 camera picture with the given codes side by side on a grey desk.
QImage picture(const QStringList& texts)
{
    QImage image(1280, 720, QImage::Format_RGB32);
    image.fill(QColor(90, 90, 90));
    QPainter painter(&image);
    int x = 120;
    for (const QString& text : texts) {
        const QImage code = QrImages::barcode(text, ZXing::BarcodeFormat::QRCode, 5);
        painter.drawImage(x, 160, code);
        x += code.width() + 80;
    }
    return image;
}

QVideoFrame frame(const QImage& image, QVideoFrameFormat::PixelFormat format)
{
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    QVideoFrame frame(QVideoFrameFormat(image.size(), format));
    frame.map(QVideoFrame::WriteOnly);
    for (int y = 0; y < image.height(); ++y) {
        uchar* row = frame.bits(0) + y * frame.bytesPerLine(0);
        const uchar* luma = grey.constScanLine(y);
        switch (format) {
        case QVideoFrameFormat::Format_BGRX8888:
            std::memcpy(row, rgb.constScanLine(y), size_t(image.width()) * 4);
            break;
        case QVideoFrameFormat::Format_YUYV:
            for (int x = 0; x < image.width(); ++x) {
                row[2 * x] = luma[x];
                row[2 * x + 1] = 128;
            }
            break;
        default:  // NV12: the luma plane, then neutral chroma
            std::memcpy(row, luma, size_t(image.width()));
            break;
        }
    }
    if (format == QVideoFrameFormat::Format_NV12) {
        for (int y = 0; y < image.height() / 2; ++y)
            std::memset(frame.bits(1) + y * frame.bytesPerLine(1), 128, size_t(image.width()));
    }
    frame.unmap();
    return frame;
}

}  // namespace

class TestCameraScanner : public QObject {
    Q_OBJECT

private slots:
    void findsLinksOnly_data()
    {
        QTest::addColumn<QStringList>("codes");
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("found");
        for (auto format : {QVideoFrameFormat::Format_NV12, QVideoFrameFormat::Format_YUYV, QVideoFrameFormat::Format_BGRX8888}) {
            const QByteArray name = QVideoFrameFormat::pixelFormatToString(format).toLatin1();
            QTest::addRow("key link, %s", name.constData()) << QStringList{keyLink} << int(format) << keyLink;
        }
        QTest::newRow("web address and key link") << QStringList{webAddress, keyLink} << int(QVideoFrameFormat::Format_NV12) << keyLink;
        QTest::newRow("web address only") << QStringList{webAddress} << int(QVideoFrameFormat::Format_NV12) << QString();
        QTest::newRow("prefix in capitals") << QStringList{QStringLiteral("OTPAUTH://totp/x?secret=AB")} << int(QVideoFrameFormat::Format_NV12) << QString();
        QTest::newRow("no code") << QStringList() << int(QVideoFrameFormat::Format_NV12) << QString();
    }
    void findsLinksOnly()
    {
        QFETCH(QStringList, codes);
        QFETCH(int, format);
        QFETCH(QString, found);
        const auto text = QrFrameAnalyzer::findLink(frame(picture(codes), QVideoFrameFormat::PixelFormat(format)));
        QCOMPARE(text.value_or(QString()), found);
    }

    void sameTextWaitsFourSeconds()
    {
        double now = 1000;
        QrFrameAnalyzer analyzer([&now] { return Date{now}; });
        QSignalSpy found(&analyzer, &QrFrameAnalyzer::found);
        const QVideoFrame alice = frame(picture({keyLink}), QVideoFrameFormat::Format_NV12);
        const QVideoFrame bob = frame(picture({otherLink}), QVideoFrameFormat::Format_NV12);

        analyzer.analyze(alice);
        now += 3.9;
        analyzer.analyze(alice);
        QCOMPARE(found.size(), 1);
        now += 0.1;  // exactly four seconds after the last delivery
        analyzer.analyze(alice);
        QCOMPARE(found.size(), 2);
        analyzer.analyze(bob);  // another text goes through at once
        analyzer.analyze(alice);
        QCOMPARE(found.size(), 4);
        QCOMPARE(found.at(3).at(0).toString(), keyLink);
        QVERIFY(!analyzer.busy().load());
    }

    void controllerDeliversOnTheGuiThreadAndDropsFramesWhileBusy()
    {
        CameraController camera;
        QThread* guiThread = QThread::currentThread();
        QStringList delivered;
        connect(&camera, &CameraController::codeFound, this, [&](const QString& text) {
            QCOMPARE(QThread::currentThread(), guiThread);
            delivered << text;
        });
        const QVideoFrame alice = frame(picture({keyLink}), QVideoFrameFormat::Format_NV12);
        const QVideoFrame bob = frame(picture({otherLink}), QVideoFrameFormat::Format_NV12);
        // Offered from another thread, as the media backend does; the second arrives mid-analysis.
        QThread* feeder = QThread::create([&] {
            camera.offerFrame(alice);
            camera.offerFrame(bob);
        });
        feeder->start();
        feeder->wait();
        delete feeder;
        QTRY_COMPARE(delivered, QStringList{keyLink});
        QTest::qWait(100);
        QCOMPARE(delivered, QStringList{keyLink});
        camera.offerFrame(bob);
        QTRY_COMPARE(delivered, (QStringList{keyLink, otherLink}));
    }

    void withoutACameraNothingStarts()
    {
        if (!QMediaDevices::videoInputs().isEmpty())
            QSKIP("this machine has a camera");
        CameraController camera;
        QVERIFY(!camera.hasCamera());
        camera.start();
        camera.start();
        camera.stop();
        camera.start();
        QTest::qWait(50);
        QVERIFY(!camera.denied());
    }
};

QTEST_MAIN(TestCameraScanner)
#include "tst_camerascanner.moc"
