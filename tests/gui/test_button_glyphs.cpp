// The committed button glyphs and icons: the sizes the window lays out, a transparent ground
// where the button looks through (the bottom-left pixel), and the colours that make each one.
#include <QColor>
#include <QFile>
#include <QImage>
#include <QObject>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QXmlStreamReader>

#include <algorithm>
#include <cstdlib>

namespace {

QString assetPath(const QString& name) { return QStringLiteral(ASSETS_DIR "/") + name; }

QImage loadAsset(const QString& name) {
    QImage image(assetPath(name));
    return image.convertToFormat(QImage::Format_ARGB32);
}

// How many opaque pixels of the region are of a strong hue near the given one (in degrees).
int countHue(const QImage& image, const QRect& region, int hue, int tolerance) {
    int count = 0;
    for (int y = region.top(); y <= region.bottom(); ++y) {
        for (int x = region.left(); x <= region.right(); ++x) {
            const QColor colour = QColor::fromRgba(image.pixel(x, y));
            const int distance = std::abs(colour.hsvHue() - hue);
            if (colour.alpha() == 255 && colour.hsvSaturation() > 150 && colour.hsvHue() >= 0 &&
                std::min(distance, 360 - distance) <= tolerance) {
                ++count;
            }
        }
    }
    return count;
}

int countNearWhite(const QImage& image, const QRect& region) {
    int count = 0;
    for (int y = region.top(); y <= region.bottom(); ++y) {
        for (int x = region.left(); x <= region.right(); ++x) {
            const QColor colour = QColor::fromRgba(image.pixel(x, y));
            if (colour.alpha() == 255 && colour.lightness() > 230) {
                ++count;
            }
        }
    }
    return count;
}

constexpr int red_hue = 0;
constexpr int yellow_hue = 52;
constexpr int blue_hue = 222;
constexpr int hue_tolerance = 15;

}  // namespace

class ButtonGlyphsTest : public QObject {
    Q_OBJECT

private slots:
    void glyphHasItsSizeAndATransparentGround_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QPoint>("drawn");  // a pixel in the middle of the picture's body
        QTest::newRow("question button") << "question.png" << QSize(32, 32) << QPoint(16, 16);
        QTest::newRow("STOP button") << "stop.png" << QSize(34, 32) << QPoint(17, 16);
        QTest::newRow("loudspeaker button") << "speaker.png" << QSize(32, 32) << QPoint(16, 16);
        QTest::newRow("quit button, both states") << "quit.png" << QSize(36, 18) << QPoint(9, 9);
    }
    void glyphHasItsSizeAndATransparentGround() {
        QFETCH(QString, name);
        QFETCH(QSize, size);
        QFETCH(QPoint, drawn);
        const QImage glyph = loadAsset(name);
        QVERIFY2(!glyph.isNull(), qPrintable(assetPath(name)));
        QCOMPARE(glyph.size(), size);
        // The colour of the bottom-left pixel is what the button shows through.
        QCOMPARE(qAlpha(glyph.pixel(0, glyph.height() - 1)), 0);
        // ...and the picture itself is solid where it is drawn.
        QCOMPARE(qAlpha(glyph.pixel(drawn)), 255);
    }

    void glyphsShowTheirColours() {
        const QImage question = loadAsset(QStringLiteral("question.png"));
        QVERIFY(countHue(question, question.rect(), yellow_hue, hue_tolerance) > 200);
        QVERIFY(countHue(question, question.rect(), red_hue, hue_tolerance) > 40);

        const QImage stop = loadAsset(QStringLiteral("stop.png"));
        QVERIFY(countHue(stop, stop.rect(), red_hue, hue_tolerance) > 300);
        QVERIFY(countNearWhite(stop, stop.rect()) > 30);

        const QImage speaker = loadAsset(QStringLiteral("speaker.png"));
        QVERIFY(countHue(speaker, speaker.rect(), blue_hue, 30) > 20);

        // Normal state on the left, disabled on the right, each on its own ground.
        const QImage quit = loadAsset(QStringLiteral("quit.png"));
        const QRect normal(0, 0, 18, 18);
        const QRect disabled(18, 0, 18, 18);
        QVERIFY(countHue(quit, normal, red_hue, hue_tolerance) > 40);
        QCOMPARE(countHue(quit, disabled, red_hue, hue_tolerance), 0);
        QVERIFY(countNearWhite(quit, disabled) > 40);
        QCOMPARE(qAlpha(quit.pixel(18, 17)), 0);
    }

    void iconExistsAtEveryDesktopSize_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("side");
        QTest::newRow("window icon") << "icon.png" << 32;
        for (int side : {16, 22, 24, 32, 48, 64, 128, 256}) {
            QTest::addRow("hicolor %d", side)
                << QStringLiteral("icons/hicolor/%1x%1/apps/battues.png").arg(side) << side;
        }
    }
    void iconExistsAtEveryDesktopSize() {
        QFETCH(QString, name);
        QFETCH(int, side);
        const QImage icon = loadAsset(name);
        QVERIFY2(!icon.isNull(), qPrintable(assetPath(name)));
        QCOMPARE(icon.size(), QSize(side, side));
        // Blue and white pipes: both colours take a fair share of the picture.
        const int area = side * side;
        QVERIFY(countHue(icon, icon.rect(), blue_hue, 30) > area / 12);
        QVERIFY(countNearWhite(icon, icon.rect()) > area / 12);
    }

    // The resource file embeds exactly the six pictures the window loads, and each exists.
    void resourceFileListsThePictures() {
        QFile qrc(assetPath(QStringLiteral("assets.qrc")));
        QVERIFY2(qrc.open(QIODevice::ReadOnly), qPrintable(qrc.fileName()));
        QXmlStreamReader xml(&qrc);
        QStringList listed;
        QString prefix;
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement) {
                continue;
            }
            if (xml.name() == QLatin1String("qresource")) {
                prefix = xml.attributes().value(QLatin1String("prefix")).toString();
            } else if (xml.name() == QLatin1String("file")) {
                listed << xml.readElementText();
            }
        }
        QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
        QCOMPARE(prefix, QStringLiteral("/"));
        listed.sort();
        const QStringList expected{"board.png", "icon.png",    "question.png",
                                   "quit.png",  "speaker.png", "stop.png"};
        QCOMPARE(listed, expected);
        for (const QString& name : listed) {
            QVERIFY2(QFile::exists(assetPath(name)), qPrintable(name));
        }
    }
};

QTEST_MAIN(ButtonGlyphsTest)
#include "test_button_glyphs.moc"
