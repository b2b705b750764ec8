/*
 * Builds an uncompressed Windows bitmap whole in a string, then writes it to disk in one go. Both
 * writers convert the picture to a known pixel format, lay down the headers, append the rows from
 * the bottom one up and hand the string to the same saving step. The output file is opened only
 * after the last row is encoded, so a picture refused for its colours leaves an existing file as
 * it was.
 */
#include "bitmap_file.h"

#include <QFile>

#include <cstdint>
#include <string>

namespace battues::windows_resources {

namespace {

constexpr int file_header_size = 14;
constexpr int info_header_size = 40;
constexpr int two_colour_palette_size = 2 * 4;
constexpr std::uint16_t bitmap_signature = 0x4D42;  // "BM"
constexpr std::uint32_t no_compression = 0;         // BI_RGB
// 96 dots per inch, as pixels per metre: the pictures are drawn pixel for pixel.
constexpr std::int32_t pixels_per_metre = 3780;

// Low byte first whatever the build machine's own order: 0x4D42 comes out as 42 4D, the letters
// BM.
void put16(std::string& out, std::uint16_t value) {
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>(value >> 8);
}

void put32(std::string& out, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) out += static_cast<char>((value >> shift) & 0xFF);
}

// Rows of a bitmap are padded to whole 32-bit words.
int rowBytes(int width, int bits_per_pixel) { return (width * bits_per_pixel + 31) / 32 * 4; }

// The sizes are fixed here before any pixel exists, so the caller must append exactly
// palette_bytes of palette and then full padded rows. A 1-bit picture of 33 x 10 takes 8 bytes a
// row, so 80 bytes of pixels at offset 14 + 40 + 8 = 62, in a file of 142 bytes.
std::string headers(const QImage& picture, int bits_per_pixel, int palette_bytes) {
    const int pixels = rowBytes(picture.width(), bits_per_pixel) * picture.height();
    const int offset = file_header_size + info_header_size + palette_bytes;
    std::string out;
    put16(out, bitmap_signature);
    put32(out, static_cast<std::uint32_t>(offset + pixels));
    put32(out, 0);
    put32(out, static_cast<std::uint32_t>(offset));
    put32(out, info_header_size);
    put32(out, static_cast<std::uint32_t>(picture.width()));
    put32(out, static_cast<std::uint32_t>(picture.height()));  // positive: rows bottom up
    put16(out, 1);
    put16(out, static_cast<std::uint16_t>(bits_per_pixel));
    put32(out, no_compression);
    put32(out, static_cast<std::uint32_t>(pixels));
    put32(out, pixels_per_metre);
    put32(out, pixels_per_metre);
    put32(out, palette_bytes / 4);
    put32(out, 0);
    return out;
}

bool save(const std::string& bytes, const QString& file) {
    QFile out(file);
    return out.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           out.write(bytes.data(), static_cast<qint64>(bytes.size())) ==
               static_cast<qint64>(bytes.size());
}

}  // namespace

bool writeBilevelBitmap(const QImage& picture, const QString& file) {
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
    std::string out = headers(rgb, 1, two_colour_palette_size);
    put32(out, 0x00000000);  // index 0: black
    put32(out, 0x00FFFFFF);  // index 1: white
    const int row_bytes = rowBytes(rgb.width(), 1);
    for (int y = rgb.height() - 1; y >= 0; --y) {
        std::string row(static_cast<std::size_t>(row_bytes), '\0');
        for (int x = 0; x < rgb.width(); ++x) {
            // The mask drops the alpha byte, which would keep white from comparing equal to
            // 0xFFFFFF.
            const QRgb colour = rgb.pixel(x, y) & RGB_MASK;
            if (colour != 0x000000 && colour != 0xFFFFFF) return false;
            // The leftmost pixel is the highest bit: x = 10 sets 0x80 >> 2 = 0x20 in byte 1. Black
            // pixels and the padding keep the zeros the row started with.
            if (colour == 0xFFFFFF) row[static_cast<std::size_t>(x / 8)] |= static_cast<char>(0x80 >> (x % 8));
        }
        out += row;
    }
    return save(out, file);
}

bool writeAlphaBitmap(const QImage& picture, const QString& file) {
    const QImage premultiplied = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // At 32 bits a pixel each row is already whole words, so the loop adds no padding.
    std::string out = headers(premultiplied, 32, 0);
    for (int y = premultiplied.height() - 1; y >= 0; --y) {
        // The stored words, since pixel() would undo the premultiplication.
        const auto* row = reinterpret_cast<const QRgb*>(premultiplied.constScanLine(y));
        for (int x = 0; x < premultiplied.width(); ++x) {
            const QRgb pixel = row[x];
            out += static_cast<char>(qBlue(pixel));
            out += static_cast<char>(qGreen(pixel));
            out += static_cast<char>(qRed(pixel));
            out += static_cast<char>(qAlpha(pixel));
        }
    }
    return save(out, file);
}

}  // namespace battues::windows_resources
