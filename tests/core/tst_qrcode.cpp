/*
 * Checks that QR codes are found and read in image files, in-memory images and raw camera frames,
 * and that codes drawn by the program can be read back. Test pictures are generated on the spot: a
 * link is drawn as a barcode, then placed in a screenshot, turned, blurred or recoloured, and
 * encoded to file bytes where a test needs them. Decoding must return the exact text, or no value
 * when there is nothing to read or a size limit is exceeded. HEIC tests skip themselves when no
 * encoder is available.
 */
#include "../support/ImageFiles.h"
#include "../support/QrImages.h"

#include <KeldrinCore/HeifImage.h>
#include <KeldrinCore/QRCode.h>

#include <QImageReader>
#include <QPainter>
#include <QTest>
#include <QtEndian>
#include <QTransform>

using namespace KeldrinCore;

namespace {

// The escapes in both links must come back untouched, as decoding a code returns its text and does
// not unescape it. The two links differ, so a test with two codes can tell which one was read.
const QString exportLink = QStringLiteral(
    "otpauth-migration://offline?data=CjEKCkhlbGxvId6tvu8SGEV4YW1wbGU6YWxpY2VAZ29vZ2xlLmNvbRoHRXhhbXBsZSABKAEwAhABGAEgACjr4JmDBA%3D%3D");
const QString keyLink = QStringLiteral("otpauth://totp/%E8%85%BE%E8%AE%AF:bob?secret=JBFHX9CSUMMI2IFV&issuer=%E8%85%BE%E8%AE%AF");

// Turning by an angle such as 30 degrees enlarges the picture and leaves empty corners. They are
// painted over white here so that they cannot pass for dark modules.
QImage rotated(const QImage& image, qreal degrees)
{
    QImage turned = image.transformed(QTransform().rotate(degrees), Qt::SmoothTransformation);
    QImage flat(turned.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    // The temporary painter is destroyed at the end of this statement, so drawing is finished
    // before the image is returned.
    QPainter(&flat).drawImage(0, 0, turned);
    return flat;
}

// Shrinking to a third and enlarging again loses fine detail: a module 6 pixels wide passes
// through 2 pixels and comes back with soft edges.
QImage blurred(const QImage& image)
{
    const QSize size = image.size();
    return image.scaled(size / 3, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// Light pixels become transparent black and dark ones opaque black. The colour values are then
// equal everywhere, so a decoder that ignores alpha sees one black area.
QImage onTransparent(const QString& text)
{
    // The cast to QRgb below relies on this format, with one 32-bit value per pixel.
    QImage code = QrImages::barcode(text).convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < code.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(code.scanLine(y));
        for (int x = 0; x < code.width(); ++x)
            row[x] = qGray(row[x]) > 128 ? qRgba(0, 0, 0, 0) : qRgba(0, 0, 0, 255);
    }
    return code;
}

}  // namespace

class TestQRCode : public QObject {
    Q_OBJECT

private slots:
    void decodesFiles_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("text");
        const QImage code = QrImages::barcode(exportLink);
        const QImage shot = QrImages::screenshot(code);
        QTest::newRow("png screenshot") << ImageFiles::encoded(shot, "PNG") << exportLink;
        QTest::newRow("dark screenshot") << ImageFiles::encoded(QrImages::screenshot(code, {1920, 1080}, {900, 400}, true), "PNG") << exportLink;
        QTest::newRow("jpeg screenshot") << ImageFiles::encoded(shot, "JPEG", 60) << exportLink;
        QTest::newRow("bmp") << ImageFiles::encoded(code, "BMP") << exportLink;
        QTest::newRow("tiff") << ImageFiles::encoded(code, "TIFF") << exportLink;
        QTest::newRow("webp") << ImageFiles::encoded(code, "WEBP", 90) << exportLink;
        QTest::newRow("UTF-8 text") << ImageFiles::encoded(QrImages::barcode(keyLink), "PNG") << keyLink;
        QTest::newRow("two-pixel modules") << ImageFiles::encoded(QrImages::barcode(exportLink, ZXing::BarcodeFormat::QRCode, 2), "PNG") << exportLink;
        QTest::newRow("large modules") << ImageFiles::encoded(QrImages::barcode(keyLink, ZXing::BarcodeFormat::QRCode, 20), "PNG") << keyLink;
        QTest::newRow("rotated 90") << ImageFiles::encoded(rotated(code, 90), "PNG") << exportLink;
        QTest::newRow("rotated 30") << ImageFiles::encoded(rotated(code, 30), "PNG") << exportLink;
        QTest::newRow("blurred") << ImageFiles::encoded(blurred(QrImages::barcode(keyLink, ZXing::BarcodeFormat::QRCode, 6)), "PNG") << keyLink;
        // Only 22 grey levels separate the modules from the background (128 against 150). In the
        // next row it is 12, with a screenshot around the code.
        QTest::newRow("low contrast") << ImageFiles::encoded(QrImages::barcode(exportLink, ZXing::BarcodeFormat::QRCode, 4, QColor(128, 128, 128), QColor(150, 150, 150)), "PNG") << exportLink;
        QTest::newRow("faint code in a screenshot") << ImageFiles::encoded(QrImages::screenshot(QrImages::barcode(exportLink, ZXing::BarcodeFormat::QRCode, 4, QColor(138, 138, 138), QColor(150, 150, 150))), "PNG") << exportLink;
        QTest::newRow("transparent background") << ImageFiles::encoded(onTransparent(keyLink), "PNG") << keyLink;
        QTest::newRow("grey") << ImageFiles::encoded(code.convertToFormat(QImage::Format_Grayscale8), "PNG") << exportLink;
        QTest::newRow("multi-page tiff, first page") << ImageFiles::multiPageTiff({code, QrImages::barcode(keyLink)}) << exportLink;
    }
    void decodesFiles()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, text);
        // An empty file would also decode to nothing, so this tells a failed encoding from a
        // failed decoding.
        QVERIFY(!file.isEmpty());
        QCOMPARE(QRCode::decode(file), std::optional(text));
    }

    void heic()
    {
        const QByteArray file = ImageFiles::heic(QrImages::screenshot(QrImages::barcode(keyLink, ZXing::BarcodeFormat::QRCode, 6), {1170, 1400}, {200, 300}));
        if (file.isEmpty())
            QSKIP("libheif on this machine has no HEVC encoder");
        QCOMPARE(QRCode::decode(file), std::optional(keyLink));
    }

    // The pixel limit of Qt's own readers holds for HEIC as well, checked before decoding.
    void heicWithinTheAllocationLimit_data()
    {
        // The picture has 1170 x 1400 pixels of 4 bytes, 6,552,000 bytes in all, which lies
        // between the two limits.
        QTest::addColumn<int>("megabytes");
        QTest::addColumn<bool>("decoded");
        QTest::newRow("6.6 MB of pixels under 8 MB") << 8 << true;
        QTest::newRow("6.6 MB of pixels over 4 MB") << 4 << false;
    }
    void heicWithinTheAllocationLimit()
    {
        QFETCH(int, megabytes);
        QFETCH(bool, decoded);
        const QByteArray file = ImageFiles::heic(QrImages::screenshot(QrImages::barcode(keyLink, ZXing::BarcodeFormat::QRCode, 6), {1170, 1400}, {200, 300}));
        if (file.isEmpty())
            QSKIP("libheif on this machine has no HEVC encoder");
        const int before = QImageReader::allocationLimit();
        QImageReader::setAllocationLimit(megabytes);
        const auto text = QRCode::decode(file);
        // The limit applies to the whole process. It is restored before the comparison, because a
        // failing QCOMPARE returns at once and would leave the limit set for later tests.
        QImageReader::setAllocationLimit(before);
        QCOMPARE(text, decoded ? std::optional(keyLink) : std::nullopt);
    }

    void heicDeclaringAHugeImageIsRefused()
    {
        QByteArray file = ImageFiles::heic(QrImages::barcode(keyLink, ZXing::BarcodeFormat::QRCode, 4));
        if (file.isEmpty())
            QSKIP("libheif on this machine has no HEVC encoder");
        // Every image spatial extent box claims 30000 x 30000 pixels: 3.6 GB once decoded.
        int patched = 0;
        // The search finds the box's type. Four bytes of version and flags follow it, so the width
        // starts at offset 8 and the height at 12, both big-endian.
        for (qsizetype at = file.indexOf("ispe"); at >= 0; at = file.indexOf("ispe", at + 4)) {
            qToBigEndian(quint32(30000), file.data() + at + 8);
            qToBigEndian(quint32(30000), file.data() + at + 12);
            ++patched;
        }
        // Without a patched box the file would be an ordinary image and the test would prove
        // nothing.
        QVERIFY(patched > 0);
        // The claimed 900,000,000 pixels must exceed the limit, or the refusal below would have
        // some other cause.
        QVERIFY(HeifImage::maxPixels() < qint64(30000) * 30000);
        QCOMPARE(QRCode::decode(file), std::nullopt);
    }

    void largeDataIsRefusedUnread()
    {
        QByteArray file = ImageFiles::encoded(QrImages::barcode(keyLink), "PNG");
        // Zero bytes after the end of the PNG bring it to exactly the largest accepted size, and
        // it still decodes. One more byte tips it over, so the size alone causes the refusal.
        file.resize(QRCode::maxFileSize, '\0');
        QCOMPARE(QRCode::decode(file), std::optional(keyLink));
        file.append('\0');
        QCOMPARE(QRCode::decode(file), std::nullopt);
    }

    void findsNothing_data()
    {
        QTest::addColumn<QByteArray>("file");
        QImage blank(400, 300, QImage::Format_RGB32);
        blank.fill(Qt::white);
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("not an image") << QByteArray("otpauth://totp/x?secret=JBFHX9CSUMMI2IFV");
        // Sixty bytes hold the PNG signature and the 33-byte start with the dimensions, but not
        // the complete pixel data.
        QTest::newRow("truncated png") << ImageFiles::encoded(QrImages::barcode(keyLink), "PNG").left(60);
        QTest::newRow("no code") << ImageFiles::encoded(blank, "PNG");
        // This and the next row hold intact barcodes of other kinds, which must be ignored.
        QTest::newRow("Code 128 only") << ImageFiles::encoded(QrImages::barcode(QStringLiteral("KELDRIN-128"), ZXing::BarcodeFormat::Code128, 3), "PNG");
        QTest::newRow("Data Matrix only") << ImageFiles::encoded(QrImages::barcode(keyLink, ZXing::BarcodeFormat::DataMatrix, 6), "PNG");
        QTest::newRow("code only on the second tiff page") << ImageFiles::multiPageTiff({blank, QrImages::barcode(keyLink)});
    }
    void findsNothing()
    {
        QFETCH(QByteArray, file);
        QCOMPARE(QRCode::decode(file), std::nullopt);
    }

    void nullImage() { QCOMPARE(QRCode::decode(QImage()), std::nullopt); }

    void severalCodesGiveOne()
    {
        QImage canvas(1200, 600, QImage::Format_RGB32);
        canvas.fill(Qt::white);
        QPainter painter(&canvas);
        painter.drawImage(40, 40, QrImages::barcode(keyLink));
        painter.drawImage(640, 40, QrImages::barcode(exportLink));
        painter.end();
        const auto text = QRCode::decode(canvas);
        // Which code is returned is left open. An empty result equals neither link and fails.
        QVERIFY(text == keyLink || text == exportLink);
    }

    // Camera frames as the scanner hands them over, grey and in colour: only a link is wanted.
    void framesGiveTheFirstLink_data()
    {
        QTest::addColumn<QImage>("scene");
        QTest::addColumn<QString>("expected");
        // Contains "otpauth" at its end, so a search for that word anywhere would wrongly accept
        // it.
        const QString webAddress = QStringLiteral("https://example.com/otpauth");
        QImage both(640, 480, QImage::Format_RGB32);
        both.fill(Qt::white);
        QPainter painter(&both);
        painter.drawImage(20, 40, QrImages::barcode(webAddress));
        painter.drawImage(340, 40, QrImages::barcode(keyLink));
        painter.end();
        QTest::newRow("a link") << QrImages::screenshot(QrImages::barcode(exportLink), {640, 480}, {80, 40}) << exportLink;
        QTest::newRow("no link") << QrImages::screenshot(QrImages::barcode(webAddress), {640, 480}, {80, 40}) << QString();
        QTest::newRow("a link beside another code") << both << keyLink;
        // An empty expected string stands for no link found, matching value_or() in the test.
        QTest::newRow("no code") << QrImages::screenshot(QImage(), {640, 480}) << QString();
    }
    void framesGiveTheFirstLink()
    {
        QFETCH(QImage, scene);
        QFETCH(QString, expected);
        const QImage luma = scene.convertToFormat(QImage::Format_Grayscale8);
        // The frame is passed as a bare pointer with its dimensions and row length, so the image
        // must outlive the call. QImage may pad its rows, hence bytesPerLine() and not the width.
        QCOMPARE(QRCode::findLink({luma.constBits(), luma.width(), luma.height(), int(luma.bytesPerLine())})
                     .value_or(QString()),
                 expected);
        const QImage rgb = scene.convertToFormat(QImage::Format_RGB32);
        // On little-endian machines RGB32 pixels lie in memory as blue, green, red and an unused
        // byte, which is the order named here.
        QCOMPARE(QRCode::findLink({rgb.constBits(), rgb.width(), rgb.height(), int(rgb.bytesPerLine()),
                                   QRCode::PixelOrder::bgrx})
                     .value_or(QString()),
                 expected);
    }

    void drawnCodesReadBack()
    {
        const QImage code = QRCode::encode(exportLink, 4);
        QCOMPARE(code.width(), code.height());
        // The quiet zone is white all round; the finder pattern's corner starts right after it.
        QCOMPARE(code.pixel(3, 3), qRgb(255, 255, 255));
        QCOMPARE(code.pixel(code.width() - 1, code.height() - 1), qRgb(255, 255, 255));
        QCOMPARE(code.pixel(4, 4), qRgb(0, 0, 0));
        // Enlarging turns each pixel into a 4 x 4 block. The default scaling does not smooth, so
        // the edges stay sharp.
        QCOMPARE(QRCode::decode(code.scaled(code.size() * 4)), exportLink);
    }
};

QTEST_MAIN(TestQRCode)
#include "tst_qrcode.moc"
