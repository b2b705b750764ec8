// The committed pictures are exactly what the asset generator draws: a change to the generator
// that was not followed by regenerating assets/ fails here, and so does a generator whose
// output varies from one run to the next.
#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

namespace {

constexpr int generator_timeout_ms = 60000;

// Every PNG below the directory, as paths relative to it, sorted.
QStringList picturesBelow(const QString& root) {
    QStringList found;
    QDirIterator it(root, {QStringLiteral("*.png")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        found << QDir(root).relativeFilePath(it.next());
    }
    found.sort();
    return found;
}

QByteArray contentOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct Run {
    int exit_code;
    QByteArray errors;
};

Run runGenerator(const QStringList& arguments) {
    QProcess generator;
    generator.start(QStringLiteral(ASSET_GENERATOR_PATH), arguments);
    if (!generator.waitForFinished(generator_timeout_ms)) {
        generator.kill();
        return {-1, "did not finish"};
    }
    return {generator.exitStatus() == QProcess::NormalExit ? generator.exitCode() : -1,
            generator.readAllStandardError()};
}

}  // namespace

class AssetsReproducibleTest : public QObject {
    Q_OBJECT

private slots:
    void generatorRedrawsTheCommittedPicturesByteForByte() {
        const QString committed = QStringLiteral(ASSETS_DIR);
        const QStringList expected = picturesBelow(committed);
        QVERIFY(expected.contains(QStringLiteral("board.png")));

        // Two runs, so that output varying from run to run is caught even when one run matches.
        for (int run = 1; run <= 2; ++run) {
            QTemporaryDir output;
            QVERIFY(output.isValid());
            const Run result = runGenerator({output.path()});
            QVERIFY2(result.exit_code == 0, result.errors.constData());
            QCOMPARE(picturesBelow(output.path()), expected);
            for (const QString& name : expected) {
                const QByteArray drawn = contentOf(output.filePath(name));
                QVERIFY2(!drawn.isEmpty(), qPrintable(name));
                QVERIFY2(drawn == contentOf(QDir(committed).filePath(name)),
                         qPrintable(QStringLiteral("run %1: %2 differs from the committed picture; "
                                                   "regenerate with the 'assets' target")
                                        .arg(run)
                                        .arg(name)));
            }
        }
    }

    void generatorWithoutADirectoryExplainsItsUse() {
        const Run result = runGenerator({});
        QCOMPARE(result.exit_code, 2);
        QVERIFY2(result.errors.contains("usage"), result.errors.constData());
    }

    void unwritableDirectoryIsReported() {
        QTemporaryDir parent;
        QVERIFY(parent.isValid());
        // A plain file where the output directory should be.
        const QString blocked = parent.filePath(QStringLiteral("not-a-directory"));
        QFile file(blocked);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        const Run result = runGenerator({blocked});
        QCOMPARE(result.exit_code, 1);
        QVERIFY2(result.errors.contains("cannot write"), result.errors.constData());
    }
};

QTEST_MAIN(AssetsReproducibleTest)
#include "test_assets_reproducible.moc"
