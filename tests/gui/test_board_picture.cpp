// The committed answer board picture keeps the fixed geometry the press grid and the highlight
// rely on: the grey background, the 30 outlined cards and their shadows with 45-degree ends.
// Only the geometry is checked here; the drawings inside the cards are free.
//
// Shadow convention (the card's outline pushed 3 px up and 3 px right, seen behind the card):
//   top band, rows top-3..top-1:     black from x = left + (top - y) to right + 3;
//   right band, columns right+1..+3: black from y = top - 3 to y = bottom - (x - right);
//   so (left+1, top-1), (left+2, top-2), (left+3, top-3) start the top band's diagonal,
//   (right+1, bottom-1), (right+2, bottom-2), (right+3, bottom-3) end the right band's one,
//   and the 3 x 3 square top right of the card is solid black.
#include <QImage>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTest>

#include <utility>

namespace {

constexpr int board_width = 619;
constexpr int board_height = 408;
constexpr int cells = 30;
constexpr int shadow = 3;
const QRgb black = qRgb(0, 0, 0);
const QRgb white = qRgb(255, 255, 255);

struct Card {
    int left;
    int top;
    int right;
    int bottom;
};

// The outline of metre m's card, edges included.
Card cardOf(int metre) {
    const int column = (metre - 1) % 6;
    const int row = (metre - 1) / 6;
    return {6 + 102 * column, 8 + 80 * row, 100 + 102 * column, 81 + 80 * row};
}

bool inTopBand(const Card& card, int x, int y) {
    return y >= card.top - shadow && y < card.top && x >= card.left + (card.top - y) &&
           x <= card.right + shadow;
}

bool inRightBand(const Card& card, int x, int y) {
    return x > card.right && x <= card.right + shadow && y >= card.top - shadow &&
           y <= card.bottom - (x - card.right);
}

bool onCardOrShadow(int x, int y) {
    for (int metre = 1; metre <= cells; ++metre) {
        const Card card = cardOf(metre);
        const bool on_card = x >= card.left && x <= card.right && y >= card.top && y <= card.bottom;
        if (on_card || inTopBand(card, x, y) || inRightBand(card, x, y)) {
            return true;
        }
    }
    return false;
}

QRgb background(int x, int y) { return (x + y) % 2 == 1 ? black : white; }

QString at(int x, int y) { return QStringLiteral("(%1, %2)").arg(x).arg(y); }

}  // namespace

class BoardPictureTest : public QObject {
    Q_OBJECT

private:
    QImage board_;

    QStringList faults_;

    // Records a wrong pixel; each test reports what it found at its end.
    void expectPixel(int x, int y, QRgb expected, const char* what) {
        const QRgb actual = board_.pixel(x, y) & RGB_MASK;
        if (actual != (expected & RGB_MASK)) {
            faults_ << QStringLiteral("%1 at %2 is %3")
                           .arg(QString::fromUtf8(what), at(x, y),
                                actual == (black & RGB_MASK) ? QStringLiteral("black")
                                                             : QStringLiteral("white"));
        }
    }

    void reportFaults() {
        constexpr int shown = 8;
        const QStringList found = std::exchange(faults_, {});
        QVERIFY2(found.isEmpty(), qPrintable(QStringLiteral("%1 wrong pixels: ").arg(found.size()) +
                                             found.mid(0, shown).join(QStringLiteral("; "))));
    }

    void addCellRows() {
        QTest::addColumn<int>("metre");
        for (int metre = 1; metre <= cells; ++metre) {
            QTest::addRow("cell %d", metre) << metre;
        }
    }

private slots:
    void initTestCase() {
        QVERIFY2(board_.load(QStringLiteral(BOARD_PICTURE_PATH)), BOARD_PICTURE_PATH);
        board_ = board_.convertToFormat(QImage::Format_RGB32);
    }

    void pictureIsTwoColoursAtFullSize() {
        QCOMPARE(board_.width(), board_width);
        QCOMPARE(board_.height(), board_height);
        for (int y = 0; y < board_height; ++y) {
            for (int x = 0; x < board_width; ++x) {
                const QRgb colour = board_.pixel(x, y) & RGB_MASK;
                if (colour != (black & RGB_MASK) && colour != (white & RGB_MASK)) {
                    QFAIL(qPrintable(QStringLiteral("neither black nor white at ") + at(x, y)));
                }
            }
        }
    }

    // Every pixel between the cards, including the corners cut off the shadows, is the grey.
    void gapsShowTheGreyBackground() {
        int checked = 0;
        for (int y = 0; y < board_height; ++y) {
            for (int x = 0; x < board_width; ++x) {
                if (!onCardOrShadow(x, y)) {
                    expectPixel(x, y, background(x, y), "background");
                    ++checked;
                }
            }
        }
        // Each card with its shadow covers 7534 pixels: the 95 x 74 card, a top band of rows of
        // 97, 96 and 95, a right band of columns of 76, 75 and 74, less the 3 x 3 square where
        // the bands overlap. The cards never touch, so the rest is all background.
        constexpr int card_footprint = 95 * 74 + (97 + 96 + 95) + (76 + 75 + 74) - 3 * 3;
        QCOMPARE(checked, board_width * board_height - cells * card_footprint);
        reportFaults();
    }

    void outlineIsClosedAndBlack_data() { addCellRows(); }
    void outlineIsClosedAndBlack() {
        QFETCH(int, metre);
        const Card card = cardOf(metre);
        for (int x = card.left; x <= card.right; ++x) {
            expectPixel(x, card.top, black, "top outline");
            expectPixel(x, card.bottom, black, "bottom outline");
        }
        for (int y = card.top; y <= card.bottom; ++y) {
            expectPixel(card.left, y, black, "left outline");
            expectPixel(card.right, y, black, "right outline");
        }
        reportFaults();
    }

    // Just inside the outline the card is white all round, and clear near its corners, so that
    // no drawing touches the frame.
    void cardIsWhiteInsideItsOutline_data() { addCellRows(); }
    void cardIsWhiteInsideItsOutline() {
        QFETCH(int, metre);
        const Card card = cardOf(metre);
        for (int x = card.left + 1; x < card.right; ++x) {
            expectPixel(x, card.top + 1, white, "inside top edge");
            expectPixel(x, card.bottom - 1, white, "inside bottom edge");
        }
        for (int y = card.top + 1; y < card.bottom; ++y) {
            expectPixel(card.left + 1, y, white, "inside left edge");
            expectPixel(card.right - 1, y, white, "inside right edge");
        }
        for (int inset_x = 1; inset_x <= 2; ++inset_x) {
            for (int inset_y = 1; inset_y <= 2; ++inset_y) {
                expectPixel(card.left + inset_x, card.top + inset_y, white, "top-left corner");
                expectPixel(card.right - inset_x, card.top + inset_y, white, "top-right corner");
                expectPixel(card.left + inset_x, card.bottom - inset_y, white, "bottom-left corner");
                expectPixel(card.right - inset_x, card.bottom - inset_y, white, "bottom-right corner");
            }
        }
        reportFaults();
    }

    void shadowBandsAreSolidWithDiagonalEnds_data() { addCellRows(); }
    void shadowBandsAreSolidWithDiagonalEnds() {
        QFETCH(int, metre);
        const Card card = cardOf(metre);
        for (int depth = 1; depth <= shadow; ++depth) {
            const int row = card.top - depth;
            // Top band: starts on the diagonal, runs to the band's right edge.
            for (int x = card.left + depth; x <= card.right + shadow; ++x) {
                expectPixel(x, row, black, "top band");
            }
            for (int x = card.left; x < card.left + depth; ++x) {
                expectPixel(x, row, background(x, row), "cut off the top band's left end");
            }
            const int column = card.right + depth;
            // Right band: from the band's top down to the diagonal.
            for (int y = card.top - shadow; y <= card.bottom - depth; ++y) {
                expectPixel(column, y, black, "right band");
            }
            for (int y = card.bottom - depth + 1; y <= card.bottom; ++y) {
                expectPixel(column, y, background(column, y), "cut off the right band's lower end");
            }
            // The square where the bands meet is filled.
            for (int y = card.top - shadow; y < card.top; ++y) {
                expectPixel(column, y, black, "top-right corner of the shadow");
            }
        }
        reportFaults();
    }
};

QTEST_MAIN(BoardPictureTest)
#include "test_board_picture.moc"
