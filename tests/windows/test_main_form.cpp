// The Win32 main window: its layout, where presses go, the question cycle through its buttons,
// the highlight's pixels, quitting.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>

#include "tests/windows/form_fixture.h"
#include "tests/windows/picture_file.h"

namespace battues {
namespace {

namespace fs = std::filesystem;
using testing::FormFixture;
using testing::quitPosted;
using testing::ResultsFolder;

RECT rectIn(HWND parent, HWND child) {
    RECT area{};
    GetWindowRect(child, &area);
    MapWindowPoints(HWND_DESKTOP, parent, reinterpret_cast<POINT*>(&area), 2);
    return area;
}

bool sameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

std::string describe(const RECT& r) {
    std::ostringstream text;
    text << r.left << "," << r.top << " " << r.right - r.left << "x" << r.bottom - r.top;
    return text.str();
}

TEST(MainForm, OpensBorderlessCentredWithTheStartLayout) {
    FormFixture f;
    const HWND window = f.form.window();
    const LONG style = GetWindowLongW(window, GWL_STYLE);
    EXPECT_TRUE(style & WS_POPUP);
    EXPECT_FALSE(style & (WS_CAPTION | WS_THICKFRAME | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX));
    EXPECT_TRUE(IsWindowVisible(window));
    RECT outer{};
    GetWindowRect(window, &outer);
    const int screen_width = GetSystemMetrics(SM_CXSCREEN);
    const int screen_height = GetSystemMetrics(SM_CYSCREEN);
    EXPECT_TRUE(sameRect(outer, RECT{(screen_width - 640) / 2, (screen_height - 480) / 2,
                                     (screen_width - 640) / 2 + 640, (screen_height - 480) / 2 + 480}))
        << describe(outer);
    RECT client{};
    GetClientRect(window, &client);
    EXPECT_TRUE(sameRect(client, RECT{0, 0, 640, 480}));
    wchar_t title[64] = {};
    GetWindowTextW(window, title, 64);
    EXPECT_EQ(std::wstring(title), L"Reconnaissance auditive de battues");
    EXPECT_NE(GetClassLongPtrW(window, GCLP_HICON), 0);

    EXPECT_TRUE(f.form.BitBtn1->isVisible());
    EXPECT_TRUE(f.form.BitBtn5->isVisible());
    EXPECT_FALSE(f.form.BitBtn3->isVisible());
    EXPECT_FALSE(f.form.BitBtn4->isVisible());
    EXPECT_FALSE(f.form.Image1->highlightVisible());
    EXPECT_FALSE(f.form.Label1.isVisible());
    EXPECT_FALSE(f.form.Label2.isVisible());
    EXPECT_EQ(f.form.Label9.caption(), L"");
    EXPECT_EQ(f.form.Label3.caption(), L"Questions: 0");
    EXPECT_EQ(f.form.Label4.caption(), L"Justes : 0");
    EXPECT_EQ(f.form.Label5.caption(), L"Fausses : 0");
    EXPECT_EQ(f.form.Label6.caption(), L"Abandons : 0");
    EXPECT_EQ(f.form.Label7.caption(), L"Réflexion moy.: ");
    EXPECT_EQ(f.form.Label8.caption(), L"Note  :");
    EXPECT_EQ(f.form.Label11.caption(), L"Reconnaissance auditive de battues");
    // The window keeps the keyboard; no button takes it.
    EXPECT_EQ(GetFocus(), window);
}

TEST(MainForm, ControlsSitWhereTheLayoutPutsThem) {
    FormFixture f;
    const HWND window = f.form.window();
    const std::pair<HWND, RECT> fixed[] = {
        {f.form.Image1->window(), {10, 17, 627, 422}},   {f.form.BitBtn1->window(), {111, 436, 149, 472}},
        {f.form.BitBtn3->window(), {64, 436, 102, 472}}, {f.form.BitBtn4->window(), {16, 436, 54, 472}},
        {f.form.BitBtn5->window(), {608, 448, 633, 473}}};
    for (const auto& [control, expected] : fixed)
        EXPECT_TRUE(sameRect(rectIn(window, control), expected)) << describe(rectIn(window, control));
    const std::pair<const win32::SurfaceLabel*, POINT> corners[] = {
        {&f.form.Label3, {228, 424}}, {&f.form.Label4, {228, 440}}, {&f.form.Label5, {228, 456}},
        {&f.form.Label6, {404, 424}}, {&f.form.Label7, {404, 440}}, {&f.form.Label8, {404, 456}},
        {&f.form.Label9, {32, 423}},  {&f.form.Label11, {218, 1}}};
    for (const auto& [label, corner] : corners) {
        EXPECT_EQ(label->area().left, corner.x);
        EXPECT_EQ(label->area().top, corner.y);
        // "MS Sans Serif", bold, 11 pixels: a label 13 pixels high on Windows; Wine draws the
        // face with a stand-in 12 pixels high.
        EXPECT_GE(label->area().bottom - label->area().top, 12);
        EXPECT_LE(label->area().bottom - label->area().top, 13);
    }
    // The title strip is white on its blue, as wide as its words.
    const testing::Snapshot shot = testing::snapshotOf(window);
    const RECT title = f.form.Label11.area();
    EXPECT_GT(title.right - title.left, 150);
    EXPECT_EQ(shot.at(title.left, title.top), 0x0C01DEu);
    EXPECT_EQ(shot.at(5, 470), 0xC1D2FFu);  // the window's colour, inside the frame
    EXPECT_EQ(shot.at(3, 100), 0x808080u);  // the sunken frame's shadow line
    EXPECT_EQ(shot.at(635, 100), 0xFFFFFFu);
    const RECT questions = f.form.Label3.area();
    bool red_text = false;
    for (int y = questions.top; y < questions.bottom; ++y)
        for (int x = questions.left; x < questions.right; ++x) red_text |= shot.at(x, y) == 0xFF0000u;
    EXPECT_TRUE(red_text);
}

TEST(MainForm, PressesOnLabelsFramesAndTheHighlightDoNothing) {
    FormFixture f;
    const POINT places[] = {
        {230, 426},  // a scoreboard label
        {300, 5},    // the title strip, over the top margin too
        {300, 1},
        {5, 430},    // inside the frame, off the board
        {400, 470},
    };
    for (const POINT& at : places) {
        f.record().clic = -99;
        f.record().arret = false;
        f.press(at.x, at.y);
        EXPECT_EQ(f.record().clic, -99) << at.x << "," << at.y;
        EXPECT_FALSE(f.record().arret);
    }
    // The highlight, once shown, takes presses over the board.
    f.record().battue = 8;
    f.form.exercise().inversionvideo();
    f.record().clic = -99;
    f.record().arret = false;
    const RECT highlight = f.form.Image1->highlightRect();
    f.press((highlight.left + highlight.right) / 2, (highlight.top + highlight.bottom) / 2);
    EXPECT_EQ(f.record().clic, -99);
    EXPECT_FALSE(f.record().arret);
}

TEST(MainForm, MarginAndBoardPressesReachTheBoardHandler) {
    FormFixture f;
    const std::pair<POINT, int> window_presses[] = {
        {{638, 478}, 37}, {{50, 0}, 1}, {{1, 100}, 7}, {{637, 90}, 13}};
    for (const auto& [at, cell] : window_presses) {
        f.record().clic = -99;
        f.record().arret = false;
        f.press(at.x, at.y);
        EXPECT_EQ(f.record().clic, cell) << at.x << "," << at.y;
        EXPECT_TRUE(f.record().arret);
    }
    const std::pair<POINT, int> picture_presses[] = {
        {{0, 0}, 1},   {{102, 80}, 1}, {{103, 80}, 2},   {{102, 81}, 7},
        {{514, 0}, 5}, {{515, 0}, 6},  {{616, 404}, 30}, {{105, 3}, 2}};
    for (const auto& [at, cell] : picture_presses) {
        f.record().clic = -99;
        f.press(f.form.boardLeft() + at.x, f.form.boardTop() + at.y);
        EXPECT_EQ(f.record().clic, cell) << at.x << "," << at.y;
    }
    // Right and middle buttons count alike.
    f.record().clic = -99;
    f.press(f.form.boardLeft() + 200, f.form.boardTop() + 100, WM_RBUTTONDOWN, WM_RBUTTONUP);
    EXPECT_EQ(f.record().clic, 8);
    f.record().clic = -99;
    f.press(f.form.boardLeft() + 300, f.form.boardTop() + 100, WM_MBUTTONDOWN, WM_MBUTTONUP);
    EXPECT_EQ(f.record().clic, 9);
}

TEST(MainForm, ADoubleClickOnAWrongCellCountsTwoWrongPresses) {
    FormFixture f;
    f.nextQuestionIs(16);
    f.clock.at(f.clock.now() + 500, [&f] {
        const int x = f.form.boardLeft() + testing::cellCentreX(2);
        const int y = f.form.boardTop() + testing::cellCentreY(2);
        // Without a double-click style, the second press comes as a press again.
        f.postPress(x, y);
        f.postPress(x, y);
    });
    f.clickAt(f.clock.now() + 3000, *f.form.BitBtn3);
    f.click(*f.form.BitBtn1);
    win32::processPendingMessages();
    EXPECT_EQ(f.record().nbfausses, 2);
}

TEST(MainForm, RightAnswerWhileThePlaybackRuns) {
    FormFixture f;
    f.nextQuestionIs(16);
    f.pressCellAt(f.clock.now() + 1500, 16);
    f.click(*f.form.BitBtn1);
    EXPECT_EQ(f.record().nbjustes, 1);
    EXPECT_EQ(f.record().nbquestions, 1);
    EXPECT_EQ(f.form.Label9.caption(), L"5 temps 2+3");
    EXPECT_TRUE(f.form.Image1->highlightVisible());
    EXPECT_TRUE(sameRect(f.form.Image1->highlightRect(),
                         RECT{10 + 3 * 103, 17 + 2 * 81, 10 + 3 * 103 + 100, 17 + 2 * 81 + 80}));
    EXPECT_FALSE(f.form.BitBtn3->isVisible());
    EXPECT_TRUE(f.form.BitBtn1->isVisible());
    EXPECT_TRUE(f.form.BitBtn4->isVisible());
    EXPECT_EQ(f.form.Label4.caption(), L"Justes : 1");
    EXPECT_EQ(f.form.Label8.caption(), L"Moyenne  : 20");
    const auto notes = f.port.noteOns();
    ASSERT_GE(notes.size(), 5u);
    EXPECT_EQ(std::vector<int>(notes.end() - 5, notes.end()), (std::vector<int>{86, 87, 88, 89, 90}));
    EXPECT_LT(notes.size(), 5u + 36u);  // the playback stopped
}

TEST(MainForm, WrongAnswerThenStop) {
    FormFixture f;
    f.nextQuestionIs(2);
    f.pressCellAt(f.clock.now() + 900, 7);
    f.click(*f.form.BitBtn1);
    EXPECT_EQ(f.record().nbfausses, 1);
    EXPECT_TRUE(f.record().attente);
    EXPECT_TRUE(f.form.BitBtn3->isVisible());
    EXPECT_FALSE(f.form.Image1->highlightVisible());
    EXPECT_EQ(f.form.Label5.caption(), L"Fausses : 1");
    f.click(*f.form.BitBtn3);
    EXPECT_EQ(f.record().nbabandons, 1);
    EXPECT_FALSE(f.record().attente);
    EXPECT_EQ(f.form.Label9.caption(), L"2 temps réguliers");
    EXPECT_TRUE(f.form.Image1->highlightVisible());
    EXPECT_TRUE(sameRect(f.form.Image1->highlightRect(), RECT{10 + 103, 17, 10 + 103 + 100, 17 + 80}));
    EXPECT_EQ(f.form.Label6.caption(), L"Abandons : 1");
    const auto notes = f.port.noteOns();
    ASSERT_GE(notes.size(), 10u);
    for (auto it = notes.end() - 10; it != notes.end(); ++it) EXPECT_TRUE(*it >= 72 && *it <= 95);
}

TEST(MainForm, AButtonActsOnTheReleaseOverItOnly) {
    FormFixture f;
    const HWND question = f.form.BitBtn1->window();
    // Pressed, then released after leaving it: nothing asked.
    PostMessageW(question, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
    PostMessageW(question, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(200, 10));
    PostMessageW(question, WM_LBUTTONUP, 0, MAKELPARAM(200, 10));
    win32::processPendingMessages();
    EXPECT_EQ(f.record().nbquestions, 0);
    // A right-button click does nothing either.
    PostMessageW(question, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(10, 10));
    PostMessageW(question, WM_RBUTTONUP, 0, MAKELPARAM(10, 10));
    win32::processPendingMessages();
    EXPECT_EQ(f.record().nbquestions, 0);
    // Nor does it take the keyboard from the window.
    EXPECT_EQ(GetFocus(), f.form.window());
}

TEST(MainForm, HighlightInvertsExactlyTheCellUnderIt) {
    const testing::PngPixels board = testing::readPng(ASSETS_DIR L"/board.png");
    ASSERT_EQ(board.width, 619);
    for (int metre : {1, 8, 30}) {
        FormFixture f;
        f.record().battue = metre;
        f.form.exercise().inversionvideo();
        const testing::Snapshot shot = testing::snapshotOf(f.form.Image1->window());
        ASSERT_EQ(shot.width, 617);
        ASSERT_EQ(shot.height, 405);
        RECT highlight = f.form.Image1->highlightRect();
        OffsetRect(&highlight, -f.form.boardLeft(), -f.form.boardTop());
        int inverted = 0;
        for (int y = 0; y < shot.height; ++y) {
            for (int x = 0; x < shot.width; ++x) {
                const bool inside = PtInRect(&highlight, POINT{x, y}) != FALSE;
                if (inside) ++inverted;
                const std::uint32_t under = board.rgbAt(x, y);
                ASSERT_EQ(shot.at(x, y), inside ? (under ^ 0xFFFFFFu) : under)
                    << "metre " << metre << ": pixel " << x << "," << y;
            }
        }
        EXPECT_EQ(inverted, 100 * 80);
    }
}

TEST(MainForm, ThirtyQuestionsThenNoMore) {
    FormFixture f;
    std::vector<int> asked;
    for (int q = 0; q < 30; ++q) {
        ASSERT_TRUE(f.form.BitBtn1->isVisible());
        f.clickAt(f.clock.now() + 10, *f.form.BitBtn3);
        f.click(*f.form.BitBtn1);
        asked.push_back(f.record().battue);
    }
    std::sort(asked.begin(), asked.end());
    EXPECT_EQ(std::unique(asked.begin(), asked.end()), asked.end());
    EXPECT_FALSE(f.form.BitBtn1->isVisible());
    EXPECT_TRUE(f.form.BitBtn4->isVisible());
    EXPECT_EQ(f.form.Label3.caption(), L"Questions: 30");
}

TEST(MainForm, QuitWithoutAQuestionClosesAndWritesNothing) {
    ResultsFolder home;
    FormFixture f(home.path / "Solfanterra" / u8"Résultats.txt");
    f.click(*f.form.BitBtn5);
    EXPECT_FALSE(IsWindowVisible(f.form.window()));
    EXPECT_TRUE(quitPosted());
    EXPECT_FALSE(fs::exists(home.path / "Solfanterra"));
}

TEST(MainForm, QuitAfterAQuestionWritesTheLineThenCloses) {
    ResultsFolder home;
    const fs::path file = home.path / "Solfanterra" / u8"Résultats.txt";
    FormFixture f(file);
    f.clickAt(f.clock.now() + 10, *f.form.BitBtn3);
    f.click(*f.form.BitBtn1);
    f.click(*f.form.BitBtn5);
    EXPECT_TRUE(quitPosted());
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    EXPECT_EQ(bytes.str().rfind("R\xE9sultat des tests\r\n05/03/2024 10:00:", 0), 0u) << bytes.str();
    EXPECT_NE(bytes.str().find(" Reconnaissance auditive de battues , Questions: 1, Justes: 0, "
                               "Fausses: 0, Abandons: 1, Rapidit\xE9: 0 sec., Note: 0\r\n"),
              std::string::npos)
        << bytes.str();
}

TEST(MainForm, AFailedSaveShowsTheErrorAndKeepsTheWindow) {
    FormFixture f;  // its results folder cannot be made
    f.clickAt(f.clock.now() + 10, *f.form.BitBtn3);
    f.click(*f.form.BitBtn1);
    f.click(*f.form.BitBtn5);
    ASSERT_EQ(f.errors.size(), 1u);
    EXPECT_EQ(f.errors[0].rfind(L"Ne peut ", 0), 0u);
    EXPECT_TRUE(IsWindowVisible(f.form.window()));
    EXPECT_FALSE(quitPosted());
    // The next press tries again.
    f.click(*f.form.BitBtn5);
    EXPECT_EQ(f.errors.size(), 2u);
}

TEST(MainForm, ACloseFromTheSystemSavesTheLine) {
    ResultsFolder home;
    const fs::path file = home.path / u8"Résultats.txt";
    FormFixture f(file);
    f.clickAt(f.clock.now() + 10, *f.form.BitBtn3);
    f.click(*f.form.BitBtn1);
    f.record().arret = false;
    SendMessageW(f.form.window(), WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindowVisible(f.form.window()));
    EXPECT_TRUE(f.record().arret);  // a playback in progress would stop
    EXPECT_TRUE(quitPosted());
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    EXPECT_NE(bytes.str().find(", Questions: 1, Justes: 0, Fausses: 0, Abandons: 1, "),
              std::string::npos)
        << bytes.str();
}

TEST(MainForm, ACloseFromTheSystemWhoseSaveFailsKeepsTheWindow) {
    FormFixture f;  // its results folder cannot be made
    f.clickAt(f.clock.now() + 10, *f.form.BitBtn3);
    f.click(*f.form.BitBtn1);
    SendMessageW(f.form.window(), WM_CLOSE, 0, 0);
    ASSERT_EQ(f.errors.size(), 1u);
    EXPECT_EQ(f.errors[0].rfind(L"Ne peut ", 0), 0u);
    EXPECT_TRUE(IsWindowVisible(f.form.window()));
    EXPECT_FALSE(quitPosted());
}

}  // namespace
}  // namespace battues
