#pragma once

#include <cstddef>

// The barcode library behind a small C door: this module is opened with the first QR code read or
// drawn, so a start that never needs one does not load the library.
extern "C" {

// Pixel layouts, in ZXing's own order of names.
enum KeldrinBarcodePixels { keldrinLuma, keldrinBgrx, keldrinXrgb, keldrinRgbx, keldrinXbgr };

struct KeldrinBarcodeImage {
    const unsigned char* bits;
    int width;
    int height;
    int bytesPerLine;
    int pixelStride;  // 0: the layout's own size
    int pixels;       // a KeldrinBarcodePixels
};

// Offers the UTF-8 text of each QR code found, in detector order, until `accept` answers nonzero;
// answers whether one was taken. `thorough`: a still image (turned, small or faint codes too)
// rather than a live frame.
using KeldrinBarcodeAccept = int (*)(const char* text, std::size_t size, void* context);
int keldrin_barcode_read(const KeldrinBarcodeImage* image, int thorough, KeldrinBarcodeAccept accept, void* context);

// Hands the modules of the QR code of `text` (UTF-8) to `take`, a row at a time from the top, one
// byte a module, nonzero for dark; no quiet zone. The copy of the text made on the way is wiped.
using KeldrinBarcodeTake = void (*)(int side, int row, const unsigned char* modules, void* context);
void keldrin_barcode_draw(const char* text, std::size_t size, KeldrinBarcodeTake take, void* context);

using KeldrinBarcodeRead = decltype(&keldrin_barcode_read);
using KeldrinBarcodeDraw = decltype(&keldrin_barcode_draw);
}
