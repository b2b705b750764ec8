// Draws the program's pictures (answer board, button glyphs, icon) and writes them as PNG files
// into the directory given as the only argument. The output is the same, byte for byte, on every
// run, so the committed pictures can be checked against this program.
#include "board_picture.h"
#include "button_glyphs.h"
#include "organ_icon.h"

#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QStringList>

#include <array>
#include <cstdio>

namespace {

// The bold face used for all lettering; the font file is loaded by path so that no font
// substitution can change the pictures from one machine to the next.
constexpr std::array<const char*, 2> bold_font_files{
    "/usr/share/fonts/truetype/liberation/LiberationSans-Bold.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
};

constexpr std::array<int, 8> hicolor_sizes{16, 22, 24, 32, 48, 64, 128, 256};
constexpr int window_icon_size = 32;
// The PNG writer's quality, fixed so that the bytes never depend on a default: 0 is the
// strongest compression.
constexpr int png_quality = 0;

QString loadBoldFamily() {
    for (const char* file : bold_font_files) {
        const int id = QFontDatabase::addApplicationFont(QString::fromUtf8(file));
        if (id >= 0) {
            const QStringList families = QFontDatabase::applicationFontFamilies(id);
            if (!families.isEmpty()) {
                return families.first();
            }
        }
    }
    return {};
}

bool save(const QImage& image, const QDir& directory, const QString& name) {
    const QString path = directory.filePath(name);
    if (!QDir().mkpath(QFileInfo(path).absolutePath()) || !image.save(path, "PNG", png_quality)) {
        std::fprintf(stderr, "asset_generator: cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    // Nothing is shown, so no display is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: asset_generator <output directory>\n");
        return 2;
    }
    const QString family = loadBoldFamily();
    if (family.isEmpty()) {
        std::fprintf(stderr,
                     "asset_generator: no bold font found; install fonts-liberation "
                     "(or fonts-dejavu-core)\n");
        return 1;
    }
    const QDir output(QString::fromLocal8Bit(argv[1]));

    bool written = save(battues::board::drawBoardPicture(family), output, "board.png");
    written = save(battues::glyphs::drawQuestionGlyph(family), output, "question.png") && written;
    written = save(battues::glyphs::drawStopGlyph(family), output, "stop.png") && written;
    written = save(battues::glyphs::drawSpeakerGlyph(), output, "speaker.png") && written;
    written = save(battues::glyphs::drawQuitGlyph(), output, "quit.png") && written;
    written = save(battues::icon::drawOrganIcon(window_icon_size), output, "icon.png") && written;
    for (int size : hicolor_sizes) {
        const QString name = QStringLiteral("icons/hicolor/%1x%1/apps/battues.png").arg(size);
        written = save(battues::icon::drawOrganIcon(size), output, name) && written;
    }
    return written ? 0 : 1;
}
