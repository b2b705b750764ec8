// Makes the Windows program's resources from the committed pictures in assets/ and from the
// board's drawings: the board picture and the four glyphs as bitmaps, the icon, and the table
// of the drawings' ticks. Runs on the build machine; the output is the same on every run.
//   windows_resources <assets directory> <output directory>
#include <QDir>
#include <QImage>
#include <QStringList>

#include <cstdio>

#include "bitmap_file.h"
#include "icon_file.h"
#include "tick_table.h"

namespace {

using namespace battues::windows_resources;

// The icon's sizes: what Windows shows in menus, lists, the taskbar and large views.
constexpr int icon_sizes[] = {16, 24, 32, 48, 256};
constexpr const char* alpha_glyphs[] = {"question", "stop", "speaker", "quit"};

bool report(bool done, const QString& what) {
    if (!done) std::fprintf(stderr, "windows_resources: cannot make %s\n", qPrintable(what));
    return done;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: windows_resources <assets directory> <output directory>\n");
        return 2;
    }
    const QDir assets(QString::fromLocal8Bit(argv[1]));
    const QDir output(QString::fromLocal8Bit(argv[2]));
    if (!QDir().mkpath(output.path())) {
        report(false, output.path());
        return 1;
    }

    bool made = report(writeBilevelBitmap(QImage(assets.filePath("board.png")),
                                          output.filePath("board.bmp")),
                       "board.bmp (the board must be black and white)");
    for (const char* glyph : alpha_glyphs) {
        const QString name = QString::fromUtf8(glyph);
        made = report(writeAlphaBitmap(QImage(assets.filePath(name + ".png")),
                                       output.filePath(name + ".bmp")),
                      name + ".bmp") && made;
    }
    QStringList icons;
    for (const int size : icon_sizes)
        icons << assets.filePath(QStringLiteral("icons/hicolor/%1x%1/apps/battues.png").arg(size));
    made = report(writePngIcon(icons, output.filePath("battues.ico")), "battues.ico") && made;
    made = report(writeTickTable(output.filePath("board_ticks.cpp")), "board_ticks.cpp") && made;
    return made ? 0 : 1;
}
