// Median time to find the QR code in realistic screenshots, next to the zbarimg command-line
// tool on the same files when it is installed. Run: build/.../bench/bench_qrdecode [rounds]
#include "../tests/support/ImageFiles.h"
#include "../tests/support/QrImages.h"

#include <KeldrinCore/QRCode.h>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTransform>

#include <algorithm>
#include <cstdio>

namespace {

// One test picture, held as encoded file bytes so that both decoders start from the same data. The
// suffix becomes the extension of the file written for zbarimg.
struct Case {
    QString name;
    QByteArray file;
    const char* suffix;
};

// Sorts a copy and takes the middle value: nine rounds give index 4. An empty list yields 0.
double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values[values.size() / 2];
}

// Both sides get the same factor, so the proportions hold although the aspect ratio is ignored.
QImage scaledTo(const QImage& image, qreal factor)
{
    return image.scaled(image.size() * factor, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QList<Case> cases()
{
    const QString link = QStringLiteral(
        "otpauth-migration://offline?data=CjEKCkhlbGxvId6tvu8SGEV4YW1wbGU6YWxpY2VAZ29vZ2xlLmNvbRoHRXhhbXBsZSABKAEwAhABGAEgACjr4JmDBA%3D%3D"
        "CjEKCkhlbGxvId6tvu8SGEV4YW1wbGU6Ym9iQGdvb2dsZS5jb20aB0V4YW1wbGUgASgBMAIQARgBIAAo6%2BCZgwQ%3D");
    const QImage code = QrImages::barcode(link, ZXing::BarcodeFormat::QRCode, 5);
    const QImage light = QrImages::screenshot(code);
    const QImage dark = QrImages::screenshot(code, {1920, 1080}, {1100, 260}, true);
    const QImage small = QrImages::screenshot(QrImages::barcode(link, ZXing::BarcodeFormat::QRCode, 2));
    const QImage faint = QrImages::screenshot(QrImages::barcode(link, ZXing::BarcodeFormat::QRCode, 4, QColor(120, 120, 120), QColor(150, 150, 150)));
    QImage tilted = QrImages::screenshot(code.transformed(QTransform().rotate(12), Qt::SmoothTransformation));
    // Shrinking and enlarging again loses fine detail but restores the size, as 0.4 times 2.5 is
    // 1: a width of 1920 goes to 768 and back to 1920.
    const QImage blurry = scaledTo(scaledTo(QrImages::screenshot(QrImages::barcode(link, ZXing::BarcodeFormat::QRCode, 4)), 0.4), 2.5);
    const QImage phone = QrImages::screenshot(QrImages::barcode(link, ZXing::BarcodeFormat::QRCode, 8), {1170, 2532}, {120, 900});
    return {
        {QStringLiteral("light 1920x1080 png"), ImageFiles::encoded(light, "PNG"), "png"},
        {QStringLiteral("dark 1920x1080 png"), ImageFiles::encoded(dark, "PNG"), "png"},
        {QStringLiteral("light 1920x1080 jpeg q50"), ImageFiles::encoded(light, "JPEG", 50), "jpg"},
        {QStringLiteral("small modules 1920x1080"), ImageFiles::encoded(small, "PNG"), "png"},
        {QStringLiteral("low contrast 1920x1080"), ImageFiles::encoded(faint, "PNG"), "png"},
        {QStringLiteral("tilted 12deg 1920x1080"), ImageFiles::encoded(tilted, "PNG"), "png"},
        {QStringLiteral("blurred 1920x1080"), ImageFiles::encoded(blurry, "PNG"), "png"},
        {QStringLiteral("phone 1170x2532 png"), ImageFiles::encoded(phone, "PNG"), "png"},
        {QStringLiteral("retina 3840x2160 png"), ImageFiles::encoded(scaledTo(light, 2), "PNG"), "png"},
    };
}

}  // namespace

int main(int argc, char* argv[])
{
    QGuiApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 9;
    // Empty when the tool is not installed; its two columns then show "-" and only our decoder is
    // timed.
    const QString zbar = QStandardPaths::findExecutable(QStringLiteral("zbarimg"));
    QTemporaryDir dir;

    std::printf("%-28s %12s %8s %12s %8s\n", "image", "keldrin ms", "found", "zbarimg ms", "found");
    for (const Case& c : cases()) {
        QList<double> ours;
        bool found = false;
        for (int i = 0; i < rounds; ++i) {
            QElapsedTimer timer;
            timer.start();
            // Works on the encoded bytes in memory, so unpacking the PNG or JPEG counts towards
            // the time. The flag keeps the result of the last round.
            found = KeldrinCore::QRCode::decode(c.file).has_value();
            ours << timer.nsecsElapsed() / 1e6;
        }
        QString theirs = QStringLiteral("-");
        QString theirFound = QStringLiteral("-");
        if (!zbar.isEmpty()) {
            // Spaces become underscores, as in "light_1920x1080_png.png". Case names must stay
            // distinct, or one picture would overwrite another.
            const QString path = dir.filePath(c.name.simplified().replace(u' ', u'_') + u'.' + QLatin1String(c.suffix));
            QFile out(path);
            out.open(QIODevice::WriteOnly);
            out.write(c.file);
            // Closing flushes the data, so the other process finds the whole file.
            out.close();
            QList<double> times;
            bool zbarFound = false;
            for (int i = 0; i < rounds; ++i) {
                QProcess process;
                QElapsedTimer timer;
                // The timer also covers starting the process and reading the file, which our
                // in-process figure does not include; the two columns are not a pure comparison of
                // decoders.
                timer.start();
                // The order of the -S options matters: the first switches every symbology off, the
                // second turns QR codes back on.
                process.start(zbar, {QStringLiteral("-q"), QStringLiteral("--raw"), QStringLiteral("-Sdisable"), QStringLiteral("-Sqrcode.enable"), path});
                process.waitForFinished(60000);
                times << timer.nsecsElapsed() / 1e6;
                // Counts as found only with exit code 0 and output that is more than white space.
                // This check runs after the time is taken.
                zbarFound = process.exitCode() == 0 && !process.readAllStandardOutput().trimmed().isEmpty();
            }
            theirs = QString::number(median(times), 'f', 1);
            theirFound = zbarFound ? QStringLiteral("yes") : QStringLiteral("no");
        }
        // The zbarimg time is printed as text because it may be "-" instead of a number.
        std::printf("%-28s %12.1f %8s %12s %8s\n", qPrintable(c.name), median(ours), found ? "yes" : "no", qPrintable(theirs),
                    qPrintable(theirFound));
    }
    return 0;
}
