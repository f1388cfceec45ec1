/*
 * Draws test pictures in two steps: barcode() encodes text with ZXing and paints it module by
 * module inside a quiet zone, and screenshot() places such a picture on a mock desktop. Both
 * return an RGB32 image and keep no state between calls.
 */
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QString>

#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

// Barcode pictures drawn the way screens show them, for the decoder's tests and benchmark.
namespace QrImages {

inline QImage barcode(const QString& text, ZXing::BarcodeFormat format = ZXing::BarcodeFormat::QRCode, int moduleSize = 4,
                      QColor dark = Qt::black, QColor light = Qt::white, int quietZone = 4)
{
    ZXing::MultiFormatWriter writer(format);
    // ZXing's own margin is switched off because the quiet zone is added while painting. Asking
    // for 0 by 0 yields the smallest matrix, one cell per module.
    writer.setMargin(0).setEncoding(ZXing::CharacterSet::UTF8);
    const ZXing::BitMatrix matrix = writer.encode(text.toStdString(), 0, 0);
    const int rowHeight = matrix.height() == 1 ? 40 : 1;  // 1D codes come as one row
    // With the defaults, a QR code 21 modules wide becomes (21 + 2 * 4) * 4 = 116 pixels square.
    QImage image((matrix.width() + 2 * quietZone) * moduleSize, (matrix.height() * rowHeight + 2 * quietZone) * moduleSize,
                 QImage::Format_RGB32);
    image.fill(light);
    QPainter painter(&image);
    for (int y = 0; y < matrix.height(); ++y) {
        for (int x = 0; x < matrix.width(); ++x) {
            if (matrix.get(x, y))
                painter.fillRect((x + quietZone) * moduleSize, (y * rowHeight + quietZone) * moduleSize, moduleSize,
                                 moduleSize * rowHeight, dark);
        }
    }
    return image;
}

// A desktop-sized screenshot: window chrome, text and the code somewhere in it.
inline QImage screenshot(const QImage& code, QSize size = {1920, 1080}, QPoint at = {760, 300}, bool dark = false)
{
    QImage shot(size, QImage::Format_RGB32);
    shot.fill(dark ? QColor(30, 30, 32) : QColor(236, 236, 238));
    QPainter painter(&shot);
    painter.fillRect(0, 0, size.width(), 36, dark ? QColor(50, 50, 54) : QColor(210, 210, 214));
    // The panel reaches 80 pixels past the code on the left and right, 120 above it and 260 - 120
    // = 140 below.
    painter.fillRect(at.x() - 80, at.y() - 120, code.width() + 160, code.height() + 260, dark ? QColor(44, 44, 46) : Qt::white);
    painter.setPen(dark ? Qt::white : Qt::black);
    QFont font = painter.font();
    font.setPixelSize(18);
    painter.setFont(font);
    for (int line = 0; line < 30; ++line)
        painter.drawText(40, 80 + line * 32, QStringLiteral("Transfer accounts — scan this QR code on your new device %1").arg(line));
    // Drawn last, so the code stays whole even where a text line reaches under it.
    painter.drawImage(at, code);
    return shot;
}

}  // namespace QrImages
