// The Win32 main window when the Windows session ends (WM_QUERYENDSESSION, WM_ENDSESSION):
// the exercise's line written once, the session held with a reason while it is saved, a
// failed save refusing the end with the error shown, what became of the line told, and the
// process ended by the program itself once the session ends.
#include <gtest/gtest.h>

#include <vector>

#include "tests/windows/form_fixture.h"
#include "windows/platform/utf16.h"

namespace battues {
namespace {

namespace fs = std::filesystem;
using testing::FormFixture;

constexpr const wchar_t* saving_reason = L"Enregistrement des résultats de l'exercice…";

int linesIn(const std::string& text, const char* end_of_line) {
    int lines = 0;
    for (std::size_t at = 0; (at = text.find(end_of_line, at)) != std::string::npos; ++at) ++lines;
    return lines;
}

struct SessionMessage {
    UINT message;
    WPARAM wparam;
};
constexpr SessionMessage query{WM_QUERYENDSESSION, 0};
constexpr SessionMessage ends{WM_ENDSESSION, TRUE};
constexpr SessionMessage cancelled{WM_ENDSESSION, FALSE};

struct SessionEndCase {
    const char* name;
    bool question;  // a question was asked, and plays when the messages come
    std::vector<SessionMessage> messages;
    bool closes;
    bool exits;  // the process is ended by the program itself, the line already saved
    const char* told;  // the one line on standard error
};

TEST(FormClosing, TheSessionsEndSavesTheLineOnceAndEndsTheProgram) {
    const SessionEndCase cases[] = {
        {"asked, then ends", true, {query, ends}, true, true,
         "battues: the session is ending: the exercise's line was written to the results file\n"},
        {"ends unasked (a refusal overridden)", true, {ends}, true, true,
         "battues: the session ends: the exercise's line was written to the results file\n"},
        // Once written, no later answer could reach the file: the program ends as after the
        // quit button.
        {"asked, then cancelled elsewhere", true, {query, cancelled}, true, false,
         "battues: the session is ending: the exercise's line was written to the results file\n"},
        {"no question, then ends", false, {query, ends}, true, true,
         "battues: the session is ending: no question was asked, no line to write\n"},
        {"no question, then cancelled", false, {query, cancelled}, false, false,
         "battues: the session is ending: no question was asked, no line to write\n"},
    };
    for (const SessionEndCase& each : cases) {
        SCOPED_TRACE(each.name);
        testing::ResultsFolder home;
        const fs::path file = home.path / u8"Résultats.txt";
        FormFixture f(file);
        int exits = 0;
        std::string saved_at_exit;
        f.form.setSessionEndExit([&] {
            ++exits;
            if (fs::exists(file)) saved_at_exit = testing::contentOf(file);
        });
        std::vector<LRESULT> answers;
        std::size_t notes_when_sent = 0;
        const auto send = [&] {
            notes_when_sent = f.port.noteOns().size();
            for (const SessionMessage& sent : each.messages)
                answers.push_back(SendMessageW(f.form.window(), sent.message, sent.wparam, 0));
        };
        if (each.question) {
            f.nextQuestionIs(16);
            f.clock.at(f.clock.now() + 1500, send);
            f.click(*f.form.BitBtn1);  // returns once its playback has ended
            EXPECT_LE(f.port.noteOns().size(), notes_when_sent + 1);
        } else {
            send();
        }
        win32::processPendingMessages();
        if (each.messages.front().message == WM_QUERYENDSESSION) {
            EXPECT_EQ(answers.front(), TRUE);
        }
        EXPECT_TRUE(f.record().arret);
        if (each.question) {
            const std::string saved = testing::contentOf(file);
            EXPECT_EQ(linesIn(saved, "\r\n"), 2) << saved;
            EXPECT_NE(saved.find(", Questions: 1, Justes: 0, Fausses: 0, Abandons: 0, "),
                      std::string::npos)
                << saved;
            EXPECT_EQ(f.reasons_shown, std::vector<std::wstring>{saving_reason});
            if (each.exits) EXPECT_EQ(saved_at_exit, saved);
        } else {
            EXPECT_FALSE(fs::exists(file));
        }
        EXPECT_FALSE(f.held_reason.has_value());
        EXPECT_EQ(f.diagnostics.str(), each.told);
        EXPECT_TRUE(f.errors.empty());
        EXPECT_EQ(IsWindowVisible(f.form.window()) == FALSE, each.closes);
        EXPECT_EQ(testing::quitPosted(), each.closes);
        EXPECT_EQ(exits, each.exits ? 1 : 0);
    }
}

TEST(FormClosing, AFailedSaveRefusesTheSessionsEndAndSaysWhy) {
    FormFixture f;  // its results folder cannot be made
    int exits = 0;
    f.form.setSessionEndExit([&] { ++exits; });
    f.clickAt(f.clock.now() + 10, *f.form.BitBtn3);
    f.click(*f.form.BitBtn1);
    const LRESULT answer = SendMessageW(f.form.window(), WM_QUERYENDSESSION, 0, 0);
    EXPECT_EQ(answer, FALSE);
    // Windows has its answer before the error shows; its shutdown screen shows the hold.
    EXPECT_TRUE(f.errors.empty());
    ASSERT_TRUE(f.held_reason.has_value());
    EXPECT_EQ(f.held_reason->rfind(L"Les résultats de l'exercice n'ont pas pu être enregistrés : Ne peut ", 0), 0u)
        << win32::toUtf8(*f.held_reason);
    win32::processPendingMessages();
    ASSERT_EQ(f.errors.size(), 1u);
    EXPECT_EQ(f.errors[0].rfind(L"Ne peut ", 0), 0u);
    EXPECT_NE(f.held_reason->find(f.errors[0]), std::wstring::npos);
    EXPECT_EQ(f.diagnostics.str().rfind("battues: the session is ending: the exercise's line could not be written: Ne peut ", 0), 0u)
        << f.diagnostics.str();

    // The end refused: the window stays, its hold still saying why.
    SendMessageW(f.form.window(), WM_ENDSESSION, FALSE, 0);
    EXPECT_TRUE(IsWindowVisible(f.form.window()));
    EXPECT_FALSE(testing::quitPosted());
    EXPECT_TRUE(f.held_reason.has_value());
    EXPECT_EQ(exits, 0);

    // A refusal overridden: tried once more, told, and the program goes.
    SendMessageW(f.form.window(), WM_ENDSESSION, TRUE, 0);
    EXPECT_EQ(linesIn(f.diagnostics.str(), "\n"), 2);
    EXPECT_NE(f.diagnostics.str().find("battues: the session ends: the exercise's line could not be written: Ne peut "),
              std::string::npos)
        << f.diagnostics.str();
    EXPECT_TRUE(f.held_reason.has_value());
    EXPECT_FALSE(IsWindowVisible(f.form.window()));
    EXPECT_TRUE(testing::quitPosted());
    EXPECT_EQ(exits, 1);  // the session ends all the same
    EXPECT_EQ(f.errors.size(), 1u);  // no box the session's end would wait for
}

}  // namespace
}  // namespace battues
