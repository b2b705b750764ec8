// A close that cannot wait, through the real window: a signal raised in the process is taken
// at the next message processing (inside a playback's, as a pupil's press would be), saves
// the exercise's line once with no box, reports it, and closes the window; a second signal,
// and any close after it, do nothing more.
#include <QtTest>
#include <csignal>
#include <fstream>
#include <sstream>

#include "app/exit_signals.h"
#include "app/program_end.h"
#include "tests/gui/window_fixture.h"

using battues::ExitSave;
using battues::testing::WindowFixture;
namespace fs = std::filesystem;

namespace {

long linesOf(const std::string& text) { return std::count(text.begin(), text.end(), '\n'); }

std::string contentOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// What the window has gone through when the signal comes.
enum class Before { nothing, playback, quit_button };

}  // namespace

Q_DECLARE_METATYPE(Before)

class ProgramEndTest : public QObject {
    Q_OBJECT

private slots:
    void reportSaysWhatBecameOfTheLine_data();
    void reportSaysWhatBecameOfTheLine();
    void signalSavesOnceAndClosesWithoutABox_data();
    void signalSavesOnceAndClosesWithoutABox();
};

void ProgramEndTest::reportSaysWhatBecameOfTheLine_data() {
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("report");
    QTest::newRow("saved") << int(ExitSave::Outcome::saved) << ""
                           << "battues exit on SIGTERM: the exercise's line is saved";
    QTest::newRow("nothing") << int(ExitSave::Outcome::nothing_to_save) << ""
                             << "battues exit on SIGTERM: no question was asked, nothing to save";
    QTest::newRow("already") << int(ExitSave::Outcome::already_saved) << ""
                             << "battues exit on SIGTERM: the exercise's line was already saved";
    QTest::newRow("failed") << int(ExitSave::Outcome::failed)
                            << QString::fromUtf8("Ne peut créer le fichier /x/r.txt.")
                            << QString::fromUtf8("battues exit on SIGTERM: the exercise's line could "
                                                 "not be saved: Ne peut créer le fichier /x/r.txt.");
}

void ProgramEndTest::reportSaysWhatBecameOfTheLine() {
    QFETCH(int, outcome);
    QFETCH(QString, reason);
    QFETCH(QString, report);
    const ExitSave save{static_cast<ExitSave::Outcome>(outcome), reason.toStdString()};
    QCOMPARE(QString::fromStdString(battues::exitReport("on SIGTERM", save)), report);
}

void ProgramEndTest::signalSavesOnceAndClosesWithoutABox_data() {
    QTest::addColumn<Before>("before");
    QTest::addColumn<int>("signal");
    QTest::addColumn<bool>("writable");
    QTest::addColumn<QString>("what");  // %1: the results file
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("status");
    QTest::newRow("SIGTERM in a playback") << Before::playback << SIGTERM << true
                                           << "the exercise's line is saved" << 2 << 0;
    QTest::newRow("SIGHUP before any question") << Before::nothing << SIGHUP << true
                                                << "no question was asked, nothing to save" << 0 << 0;
    QTest::newRow("SIGINT after the quit button") << Before::quit_button << SIGINT << true
                                                  << "the exercise's line was already saved" << 2 << 0;
    QTest::newRow("SIGTERM in a playback, the save failing")
        << Before::playback << SIGTERM << false << "the exercise's line could not be saved: Ne peut ouvrir le fichier %1."
        << 0 << int(battues::exit_save_failed);
}

void ProgramEndTest::signalSavesOnceAndClosesWithoutABox() {
    QFETCH(Before, before);
    QFETCH(int, signal);
    QFETCH(bool, writable);
    QFETCH(QString, what);
    QFETCH(int, lines);
    QFETCH(int, status);
    QTemporaryDir home;
    const fs::path file = fs::path(home.path().toStdString()) / "r.txt";
    if (!writable) fs::create_directories(file);  // a folder where the file goes
    WindowFixture f(file);
    std::ostringstream report;
    battues::ProgramEnd program_end(f.form, report);
    const battues::ExitSignals exit_signals([&program_end](int caught) {
        program_end.endNow(std::string("on ") + battues::exitSignalName(caught));
    });

    switch (before) {
        case Before::nothing: break;
        case Before::playback:
            // Metre 30 plays 85 notes when left alone; the signal ends it after the current one.
            f.nextQuestionIs(30);
            f.clock.at(f.clock.now() + 2000, [signal] { std::raise(signal); });
            QTest::mouseClick(f.form.BitBtn1, Qt::LeftButton);
            QVERIFY(f.port.noteOns().size() < 12);
            break;
        case Before::quit_button:
            f.clickAt(f.clock.now() + 10, f.form.BitBtn3);
            QTest::mouseClick(f.form.BitBtn1, Qt::LeftButton);
            QTest::mouseClick(f.form.BitBtn5, Qt::LeftButton);
            break;
    }
    if (before != Before::playback) std::raise(signal);
    QCoreApplication::processEvents();

    const std::string expected = "battues exit on " + std::string(battues::exitSignalName(signal)) +
                                 ": " + QString(what).replace("%1", QString::fromStdString(file.string())).toStdString() +
                                 "\n";
    QCOMPARE(report.str(), expected);
    QVERIFY(program_end.ending());
    QCOMPARE(program_end.exitStatus(), status);
    QVERIFY(!f.form.isVisible());
    QVERIFY(f.errors.isEmpty());
    const std::string saved = writable ? contentOf(file) : std::string();
    QCOMPARE(linesOf(saved), long(lines));

    // A second signal, and the close a session's end sends after, add nothing and show no box.
    std::raise(SIGTERM);
    QCoreApplication::processEvents();
    QVERIFY(f.form.close());
    QCOMPARE(report.str(), expected);
    QVERIFY(f.errors.isEmpty());
    if (writable) QCOMPARE(contentOf(file), saved);
    else QVERIFY(fs::is_directory(file) && fs::is_empty(file));
}

QTEST_MAIN(ProgramEndTest)
#include "test_program_end.moc"
