#include "tick_table.h"

#include <QFile>
#include <QTextStream>

#include "board/board_geometry.h"
#include "board/cell_drawing.h"

namespace battues::windows_resources {

bool writeTickTable(const QString& file) {
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) return false;
    QTextStream source(&out);
    source << "// Made by tools/windows_resources from board/cell_drawing: do not edit.\n"
              "#include \"windows/window/board_ticks.h\"\n\n"
              "namespace battues::win32 {\n\nnamespace {\n\n";
    for (int metre = 1; metre <= board::cell_count; ++metre) {
        source << "constexpr TickPlace metre_" << metre << "[] = {\n";
        const board::CellDrawing drawing = board::cellDrawing(metre);
        for (const board::BeatTick& tick : drawing.ticks) {
            const QPointF at = board::cellToPicture(metre, tick.at);
            // Enough digits that the lights fall where the Qt window puts them, to the pixel.
            source << "    {" << tick.group << ", " << tick.note << ", "
                   << QString::number(at.x(), 'f', 4) << ", " << QString::number(at.y(), 'f', 4)
                   << "},\n";
        }
        source << "};\n";
    }
    source << "\n}  // namespace\n\nconst CellTicks& cellTicks(int metre) {\n"
              "    static const CellTicks table[] = {\n";
    for (int metre = 1; metre <= board::cell_count; ++metre)
        source << "        {metre_" << metre << ", std::size(metre_" << metre << ")},\n";
    source << "    };\n    return table[metre - 1];\n}\n\n}  // namespace battues::win32\n";
    source.flush();
    return source.status() == QTextStream::Ok && out.error() == QFile::NoError;
}

}  // namespace battues::windows_resources
