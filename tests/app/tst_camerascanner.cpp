/*
 * Checks how camera frames become found links and preview pictures, without needing a real webcam.
 * The helpers draw QR codes or four coloured quarters into an image and pack its pixels into a
 * QVideoFrame in a chosen layout. The tests pass such frames to the link finder, the controller,
 * the picture renderer or an on-screen preview, then compare the texts, sizes and colours that
 * come out. Other tests cover the life of the video sink, starting without a device, and the
 * GStreamer backend of the running process.
 */
#include "../support/QrImages.h"

#include <camera/CameraPreview.h>
#include <camera/CameraScanner.h>
#include <camera/FramePicture.h>

#include <QFile>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QCameraDevice>
#include <QMediaDevices>
#include <QQuickWindow>
#include <QVideoFrameFormat>

#include <gst/gst.h>

#include <cstring>

using namespace KeldrinCore;

namespace {

const QString keyLink = QStringLiteral("otpauth://totp/Acme:alice?secret=JBFHX9CSUMMI2IFV&issuer=Acme");
const QString otherLink = QStringLiteral("otpauth://totp/Acme:bob?secret=JBFHX9CSUMMI2IFV&issuer=Acme");
// Has "otpauth" in its path but not as its scheme, so a search for the word anywhere in the text
// would wrongly accept it.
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
        // Leaves an 80 pixel grey gap after each code, so neighbouring codes never touch.
        x += code.width() + 80;
    }
    return image;
}

// Packs the brightness of an image into a frame, and its colours only for BGRX. The codes are
// black and white on grey, so the YUV layouts can do with constant chroma. Any format other than
// BGRX and YUYV is written as a luma plane, and only NV12 also gets its chroma filled.
QVideoFrame frame(const QImage& image, QVideoFrameFormat::PixelFormat format)
{
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    QVideoFrame frame(QVideoFrameFormat(image.size(), format));
    frame.map(QVideoFrame::WriteOnly);
    for (int y = 0; y < image.height(); ++y) {
        // Rows are found through bytesPerLine, not the width, because a frame may pad its rows.
        uchar* row = frame.bits(0) + y * frame.bytesPerLine(0);
        const uchar* luma = grey.constScanLine(y);
        switch (format) {
        case QVideoFrameFormat::Format_BGRX8888:
            std::memcpy(row, rgb.constScanLine(y), size_t(image.width()) * 4);
            break;
        case QVideoFrameFormat::Format_YUYV:
            for (int x = 0; x < image.width(); ++x) {
                row[2 * x] = luma[x];
                // 128 is the zero point of U and V, so the pixel stays grey.
                row[2 * x + 1] = 128;
            }
            break;
        default:  // NV12: the luma plane, then neutral chroma
            std::memcpy(row, luma, size_t(image.width()));
            break;
        }
    }
    // NV12 has one U and V pair for each 2 x 2 block: half as many rows, but 640 pairs of two
    // bytes still fill 1280 bytes a row.
    if (format == QVideoFrameFormat::Format_NV12) {
        for (int y = 0; y < image.height() / 2; ++y)
            std::memset(frame.bits(1) + y * frame.bytesPerLine(1), 128, size_t(image.width()));
    }
    frame.unmap();
    return frame;
}

// Four coloured quarters, to find where each part of a frame ends up.
const QColor topLeft(220, 40, 40), topRight(40, 200, 60), bottomLeft(40, 60, 220), bottomRight(240, 240, 240);

// The seams lie at x = 640 and y = 360, both even, so no 2 x 2 chroma block mixes two colours.
QImage quarters()
{
    QImage image(1280, 720, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.fillRect(0, 0, 640, 360, topLeft);
    painter.fillRect(640, 0, 640, 360, topRight);
    painter.fillRect(0, 360, 640, 360, bottomLeft);
    painter.fillRect(640, 360, 640, 360, bottomRight);
    return image;
}

// BT.601 video range, as webcams send it.
struct Yuv {
    uchar y, u, v;
};
// Luma runs from 16 to 235 and chroma is centred on 128. For topLeft (220, 40, 40) the sums give
// 96.6, 101.3 and 207.1, rounded to y 97, u 101, v 207. White gives y 235 with both chroma values
// at 128.
Yuv yuv(QRgb c)
{
    const double r = qRed(c), g = qGreen(c), b = qBlue(c);
    return {uchar(qRound(16 + (65.738 * r + 129.057 * g + 25.064 * b) / 256)),
            uchar(qRound(128 + (-37.945 * r - 74.494 * g + 112.439 * b) / 256)),
            uchar(qRound(128 + (112.439 * r - 94.154 * g - 18.285 * b) / 256))};
}

// The image in colour, in one of the layouts cameras deliver.
QVideoFrame colourFrame(const QImage& source, QVideoFrameFormat::PixelFormat pixelFormat, bool mirrored = false)
{
    const QImage image = source.convertToFormat(QImage::Format_RGB32);
    QVideoFrameFormat format(image.size(), pixelFormat);
    format.setMirrored(mirrored);
    QVideoFrame frame(format);
    frame.map(QVideoFrame::WriteOnly);
    const int w = image.width();
    for (int y = 0; y < image.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        uchar* row = frame.bits(0) + y * frame.bytesPerLine(0);
        for (int x = 0; x < w; ++x) {
            const Yuv p = yuv(in[x]);
            // Two neighbouring pixels share one chroma sample, taken here from the even one:
            // pixels 4 and 5 both use the colour of pixel 4.
            const Yuv pair = yuv(in[x & ~1]);
            switch (pixelFormat) {
            case QVideoFrameFormat::Format_BGRX8888:
                std::memcpy(row + 4 * x, &in[x], 4);
                break;
            case QVideoFrameFormat::Format_YUYV:
                row[2 * x] = p.y;
                // Bytes run Y U Y V, so an even pixel carries the U of its pair and an odd one the
                // V. UYVY below holds the same values with each luma and chroma byte swapped.
                row[2 * x + 1] = x % 2 ? pair.v : pair.u;
                break;
            case QVideoFrameFormat::Format_UYVY:
                row[2 * x + 1] = p.y;
                row[2 * x] = x % 2 ? pair.v : pair.u;
                break;
            default:  // planar 4:2:0
                row[x] = p.y;
                // One chroma sample serves a 2 x 2 block and comes from its top left pixel, with
                // no averaging.
                if (y % 2 == 0 && x % 2 == 0) {
                    if (pixelFormat == QVideoFrameFormat::Format_NV12) {
                        // Since x is even, the pair numbered x / 2 starts at byte x. Pixel (6, 4)
                        // puts U and V in bytes 6 and 7 of chroma row 2.
                        uchar* uv = frame.bits(1) + (y / 2) * frame.bytesPerLine(1) + x;
                        uv[0] = p.u;
                        uv[1] = p.v;
                    } else {
                        // U and V have a plane each here, so pixel (6, 4) goes to byte 3 of row 2
                        // in both.
                        frame.bits(1)[(y / 2) * frame.bytesPerLine(1) + x / 2] = p.u;
                        frame.bits(2)[(y / 2) * frame.bytesPerLine(2) + x / 2] = p.v;
                    }
                }
            }
        }
    }
    frame.unmap();
    return frame;
}

// Allows for the rounding when a colour goes to 8-bit YUV and back. The quarter colours differ by
// far more than 8 in at least one channel, so none can pass for another.
bool near(QColor seen, QColor wanted)
{
    const int tolerance = 8;
    return std::abs(seen.red() - wanted.red()) <= tolerance && std::abs(seen.green() - wanted.green()) <= tolerance
        && std::abs(seen.blue() - wanted.blue()) <= tolerance;
}

// The colours at the centres of the four quarters of a picture, in reading order.
QList<QColor> quarterColours(const QImage& picture)
{
    // The samples sit well away from the seams, where scaling could blend colours. In an 80 x 45
    // picture they are at x 20 and 60, y 11 and 33.
    const int w = picture.width(), h = picture.height();
    return {picture.pixelColor(w / 4, h / 4), picture.pixelColor(3 * w / 4, h / 4), picture.pixelColor(w / 4, 3 * h / 4),
            picture.pixelColor(3 * w / 4, 3 * h / 4)};
}

// QFAIL returns from this helper only, so the calling test is marked as failed but runs on.
void compareQuarters(const QImage& picture, const QList<QColor>& wanted)
{
    const QList<QColor> seen = quarterColours(picture);
    for (int i = 0; i < 4; ++i) {
        if (!near(seen[i], wanted[i]))
            QFAIL(qPrintable(QStringLiteral("quarter %1 is %2, not %3").arg(i).arg(seen[i].name(), wanted[i].name())));
    }
}

// The multimedia plugin this process has loaded, by the name Qt gives its backends.
QString loadedMediaBackend()
{
    // Linux lists every file mapped into the process here, loaded plugins included. A path ending
    // in libgstreamermediaplugin.so gives "gstreamer"; with no such plugin loaded the result is
    // empty.
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return {};
    const QRegularExpression plugin(QStringLiteral("/plugins/multimedia/lib(\\w+)mediaplugin\\.so"));
    const auto match = plugin.match(QString::fromUtf8(maps.readAll()));
    return match.hasMatch() ? match.captured(1) : QString();
}

}  // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the rows for the
// test of the same name.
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
        // The web address is drawn first, so the finder must pass over a readable code and go on
        // to the next one.
        QTest::newRow("web address and key link") << QStringList{webAddress, keyLink} << int(QVideoFrameFormat::Format_NV12) << keyLink;
        QTest::newRow("web address only") << QStringList{webAddress} << int(QVideoFrameFormat::Format_NV12) << QString();
        // The prefix is matched by case, so a link in capitals counts as no link.
        QTest::newRow("prefix in capitals") << QStringList{QStringLiteral("OTPAUTH://totp/x?secret=AB")} << int(QVideoFrameFormat::Format_NV12) << QString();
        QTest::newRow("no code") << QStringList() << int(QVideoFrameFormat::Format_NV12) << QString();
    }
    void findsLinksOnly()
    {
        QFETCH(QStringList, codes);
        QFETCH(int, format);
        QFETCH(QString, found);
        const auto text = QrFrameAnalyzer::findLink(frame(picture(codes), QVideoFrameFormat::PixelFormat(format)));
        // No result is turned into an empty string, which is how the rows above write "nothing
        // found".
        QCOMPARE(text.value_or(QString()), found);
    }

    // The analyzer reads its clock through a lambda that refers to now, so the test moves time by
    // changing a number. The try at 3.9 seconds is dropped and must not restart the wait, or the
    // one 0.1 seconds later would be dropped too.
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
        // No time has passed since alice was last delivered, yet she goes through again: only the
        // latest text is held back, and that is now bob.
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
        // Waiting blocks the GUI thread without running its event loop, so calls queued to it are
        // handled only once QTRY_COMPARE below spins the loop.
        feeder->wait();
        delete feeder;
        QTRY_COMPARE(delivered, QStringList{keyLink});
        // The check above passes as soon as the first text arrives. This pause gives a second one
        // time to show up if the busy frame had been kept.
        QTest::qWait(100);
        QCOMPARE(delivered, QStringList{keyLink});
        // The same frame is delivered once the analysis is over, so it was missing before because
        // of its timing and not its content.
        camera.offerFrame(bob);
        QTRY_COMPARE(delivered, (QStringList{keyLink, otherLink}));
    }

    void previewPicture_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<bool>("mirrored");
        QTest::addColumn<QSize>("cover");
        QTest::addColumn<QSize>("size");
        for (auto format : {QVideoFrameFormat::Format_NV12, QVideoFrameFormat::Format_YUV420P, QVideoFrameFormat::Format_YUYV,
                            QVideoFrameFormat::Format_UYVY, QVideoFrameFormat::Format_BGRX8888}) {
            const QByteArray name = QVideoFrameFormat::pixelFormatToString(format).toLatin1();
            // 1280 / 80 and 720 / 45 are both 16, so the picture fits the area exactly.
            QTest::addRow("%s", name.constData()) << int(format) << false << QSize(80, 45) << QSize(80, 45);
        }
        // The largest whole step that still covers the area: 4 across limits it, not 7 down.
        QTest::newRow("wide area") << int(QVideoFrameFormat::Format_NV12) << false << QSize(300, 100) << QSize(320, 180);
        // The step cannot go below one pixel, so a small frame keeps its own size and is not
        // enlarged.
        QTest::newRow("area larger than the frame") << int(QVideoFrameFormat::Format_YUYV) << false << QSize(2000, 2000) << QSize(1280, 720);
        QTest::newRow("mirrored") << int(QVideoFrameFormat::Format_NV12) << true << QSize(80, 45) << QSize(80, 45);
    }
    void previewPicture()
    {
        QFETCH(int, format);
        QFETCH(bool, mirrored);
        QFETCH(QSize, cover);
        QFETCH(QSize, size);
        const QImage picture =
            FramePicture::render(colourFrame(quarters(), QVideoFrameFormat::PixelFormat(format), mirrored), cover);
        QCOMPARE(picture.size(), size);
        // The frame is only flagged as mirrored while its pixels are stored unflipped, so the
        // renderer has to swap left and right itself. Top and bottom stay put.
        if (mirrored)
            compareQuarters(picture, {topRight, topLeft, bottomRight, bottomLeft});
        else
            compareQuarters(picture, {topLeft, topRight, bottomLeft, bottomRight});
    }

    void previewShowsFramesWithTheSoftwareRenderer()
    {
        // The preview must not need a GPU: the window here is drawn by the software renderer.
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        QQuickWindow window;
        window.resize(320, 120);
        CameraPreview preview(window.contentItem());
        preview.setSize(QSizeF(320, 120));  // wider than the frame: the top and bottom are cropped
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.rendererInterface()->graphicsApi(), QSGRendererInterface::Software);

        const QVideoFrame frame = colourFrame(quarters(), QVideoFrameFormat::Format_NV12);
        QThread* backend = QThread::create([&] { preview.videoSink()->setVideoFrame(frame); });
        backend->start();
        backend->wait();
        delete backend;
        QTRY_VERIFY(preview.hasPicture());
        // Having a picture does not mean it is painted yet, so the grab is repeated until the
        // colour appears.
        QTRY_VERIFY(near(window.grabWindow().pixelColor(80, 30), topLeft));
        const QImage shown = window.grabWindow();
        compareQuarters(shown, {topLeft, topRight, bottomLeft, bottomRight});
        // Cropped evenly: the seam between top and bottom stays in the middle.
        QVERIFY(near(shown.pixelColor(80, 55), topLeft));
        // The 1280 x 720 frame covers the window at 320 x 180, which leaves 60 rows to crop, 30 at
        // each end. The seam moves from row 90 to row 60, between the two rows checked here.
        // Cropping at one end only would put it at 30 or 90.
        QVERIFY(near(shown.pixelColor(80, 65), bottomLeft));
    }

    void previewGoingFirstTakesItsSinkFromTheSession()
    {
        CameraController camera;
        auto* preview = new QObject;
        // The sink is a child of the preview and dies with it, while the camera still points to
        // it. The camera has to let go of it by itself, in its own property and in the session.
        auto* sink = new QVideoSink(preview);
        camera.setVideoSink(sink);
        QVERIFY(camera.sessionHasSink());
        QSignalSpy changed(&camera, &CameraController::videoSinkChanged);
        delete preview;
        QCOMPARE(changed.size(), 1);
        QCOMPARE(camera.videoSink(), nullptr);
        QVERIFY(!camera.sessionHasSink());
        // A new preview is taken up as usual.
        QVideoSink next;
        camera.setVideoSink(&next);
        QVERIFY(camera.sessionHasSink());
        // The local sink is declared after the camera and so is destroyed first; it is detached
        // before that happens.
        camera.setVideoSink(nullptr);
    }

    void startWithoutADeviceTriesAgainNextTime()
    {
        // The camera was unplugged between opening the tab and starting it.
        int lookups = 0;
        // The fixed true says a camera exists, while the lookup returns a null device, as if it
        // had gone in the meantime.
        CameraController::Devices devices{true, [&lookups] {
                                              ++lookups;
                                              return QCameraDevice();
                                          }};
        CameraController camera([] { return KeldrinCore::Date{}; }, devices);
        QVERIFY(camera.hasCamera());
        camera.start();
        QVERIFY(!camera.sessionRunning());
        camera.start();
        QVERIFY(!camera.sessionRunning());
        // One lookup for each start: a failed start is not remembered, and neither the constructor
        // nor hasCamera asks for the device.
        QCOMPARE(lookups, 2);
        QVERIFY(!camera.denied());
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
        // Lets queued work run, so that a late change of denied would be seen.
        QTest::qWait(50);
        QVERIFY(!camera.denied());
    }

    // The camera runs on Qt Multimedia's GStreamer backend, with GStreamer's V4L2 source for webcams.
    void cameraBackendIsGStreamerWithAV4l2Source()
    {
        QMediaDevices::videoInputs();  // loads the backend
        const QString backend = loadedMediaBackend();
        qInfo("Qt Multimedia backend: %s", qPrintable(backend));
        QCOMPARE(backend, QStringLiteral("gstreamer"));
        QVERIFY(gst_is_initialized());
        for (const char* element : {"v4l2src", "videoconvert", "videoscale"}) {
            GstElementFactory* factory = gst_element_factory_find(element);
            // A null factory means the plugin is not installed. The check returns before the
            // unref, which gives back the reference that the find call handed over.
            QVERIFY2(factory, element);
            gst_object_unref(factory);
        }
    }
};

QTEST_MAIN(TestCameraScanner)
#include "tst_camerascanner.moc"
