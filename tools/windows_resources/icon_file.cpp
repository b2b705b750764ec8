/*
 * Packs PNG files into one icon file by copying their bytes unchanged behind a directory that
 * gives each picture's side, length and position. The pictures are all read and checked first,
 * because the directory precedes the data and needs their lengths. One unreadable, non-square or
 * oversized picture fails the whole call before the output file is opened.
 */
#include "icon_file.h"

#include <QFile>
#include <QImage>

#include <cstdint>
#include <string>
#include <vector>

namespace battues::windows_resources {

namespace {

constexpr int directory_header_size = 6;
constexpr int directory_entry_size = 16;
constexpr std::uint16_t icon_type = 1;
constexpr int largest_side = 256;  // written as 0 in an entry

void put8(std::string& out, int value) { out += static_cast<char>(value & 0xFF); }
void put16(std::string& out, std::uint32_t value) {
    put8(out, static_cast<int>(value));
    put8(out, static_cast<int>(value >> 8));
}
void put32(std::string& out, std::uint32_t value) {
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

}  // namespace

bool writePngIcon(const QStringList& png_files, const QString& file) {
    std::vector<QByteArray> images;
    std::vector<int> sides;
    for (const QString& png : png_files) {
        QFile in(png);
        if (!in.open(QIODevice::ReadOnly)) return false;
        images.push_back(in.readAll());
        // Decoded only to check the picture and learn its side; what goes into the icon is the
        // bytes as read.
        const QImage picture = QImage::fromData(images.back(), "PNG");
        if (picture.isNull() || picture.width() != picture.height() || picture.width() < 1 ||
            picture.width() > largest_side)
            return false;
        sides.push_back(picture.width());
    }
    std::string out;
    put16(out, 0);
    put16(out, icon_type);
    put16(out, static_cast<std::uint32_t>(images.size()));
    // The first picture starts right after the directory: with five of them, at 6 + 5 * 16 = 86.
    // The offset then grows by each picture's length, so the data must follow in the entries'
    // order without gaps.
    std::uint32_t offset = directory_header_size + directory_entry_size * images.size();
    for (std::size_t i = 0; i < images.size(); ++i) {
        const int side = sides[i] == largest_side ? 0 : sides[i];
        put8(out, side);
        put8(out, side);
        put8(out, 0);   // no palette
        put8(out, 0);
        put16(out, 1);  // colour planes
        put16(out, 32); // bits per pixel
        put32(out, static_cast<std::uint32_t>(images[i].size()));
        put32(out, offset);
        offset += static_cast<std::uint32_t>(images[i].size());
    }
    for (const QByteArray& image : images) out.append(image.constData(), static_cast<std::size_t>(image.size()));
    QFile saved(file);
    return saved.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           saved.write(out.data(), static_cast<qint64>(out.size())) == static_cast<qint64>(out.size());
}

}  // namespace battues::windows_resources
