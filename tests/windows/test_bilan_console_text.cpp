// battues-bilan.exe's French as a teacher reads it: started in a console of this test's own
// (as a command prompt starts it), its text is read back from the console's screen, each
// standard stream on its own; redirected to a file, the same text is UTF-8 bytes. And the
// console writer itself: characters cut between two writes still show whole.
#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "windows/platform/console_text.h"
#include "windows/platform/utf16.h"

namespace battues {
namespace {

namespace fs = std::filesystem;

// Wide enough that no expected line wraps on the screen.
constexpr SHORT screen_columns = 200;
constexpr SHORT screen_rows = 300;
constexpr DWORD child_wait_ms = 60000;

// A folder of one pupil's results file, for an export to the standard output.
struct ClassFolder {
    ClassFolder() {
        const auto unique = std::chrono::steady_clock::now().time_since_epoch().count();
        path = fs::temp_directory_path() / ("battues-console-" + std::to_string(unique));
        fs::create_directories(path / u8"Élodie" / "Solfanterra");
        std::ofstream(path / u8"Élodie" / "Solfanterra" / u8"Résultats.txt", std::ios::binary)
            << "R\xE9sultat des tests\r\n05/03/2024 14:07:09 Reconnaissance auditive de battues , "
               "Questions: 11, Justes: 9, Fausses: 3, Abandons: 2, Rapidit\xE9: 7,90 sec., Note: 12,85\r\n";
    }
    ~ClassFolder() {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
    fs::path path;
};

// This process's own console, made once: the children started below share it.
void haveOwnConsole() {
    static const bool made = [] {
        FreeConsole();
        return AllocConsole() != FALSE;
    }();
    ASSERT_TRUE(made) << "no console could be made: error " << GetLastError();
}

HANDLE inheritable(HANDLE handle) {
    SetHandleInformation(handle, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
    return handle;
}

// A fresh, empty screen of the console that a child may write to.
HANDLE newScreen() {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    const HANDLE screen = CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE,
                                                    FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                                                    CONSOLE_TEXTMODE_BUFFER, nullptr);
    if (screen != INVALID_HANDLE_VALUE) SetConsoleScreenBufferSize(screen, {screen_columns, screen_rows});
    return screen;
}

HANDLE nullDevice() {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    return CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                       OPEN_EXISTING, 0, nullptr);
}

HANDLE newFile(const fs::path& file) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    return CreateFileW(file.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Runs battues-bilan.exe with `arguments` and these standard handles; its exit code, or -1.
int runBilan(const std::wstring& arguments, HANDLE output, HANDLE errors) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = inheritable(GetStdHandle(STD_INPUT_HANDLE));
    startup.hStdOutput = output;
    startup.hStdError = errors;
    std::wstring command = L"\"" + std::wstring(BILAN_EXE) + L"\" " + arguments;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                        &startup, &process))
        return -1;
    DWORD code = static_cast<DWORD>(-1);
    if (WaitForSingleObject(process.hProcess, child_wait_ms) == WAIT_OBJECT_0)
        GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return static_cast<int>(code);
}

// What the screen shows, as UTF-8, one line per row, without the rows' trailing spaces.
std::string screenText(HANDLE screen) {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!GetConsoleScreenBufferInfo(screen, &info)) return "(the screen cannot be read)";
    std::string text;
    std::wstring row(static_cast<std::size_t>(info.dwSize.X), L' ');
    for (SHORT y = 0; y <= info.dwCursorPosition.Y; ++y) {
        DWORD read = 0;
        ReadConsoleOutputCharacterW(screen, row.data(), info.dwSize.X, COORD{0, y}, &read);
        std::wstring_view shown(row.data(), read);
        while (!shown.empty() && shown.back() == L' ') shown.remove_suffix(1);
        text += win32::toUtf8(shown) + "\n";
    }
    return text;
}

std::string bytesOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

enum class Stream { output, errors };

struct TextCase {
    const char* what;
    std::wstring arguments;  // %CLASS% stands for a class folder's path
    Stream stream;           // where the text is written
    int exit_code;
    std::vector<std::string> shown;  // UTF-8, each on the screen or in the file
};

std::wstring withClassFolder(std::wstring arguments, const fs::path& folder) {
    const std::wstring mark = L"%CLASS%";
    if (const std::size_t at = arguments.find(mark); at != std::wstring::npos)
        arguments.replace(at, mark.size(), L"\"" + folder.native() + L"\"");
    return arguments;
}

const TextCase text_cases[] = {
    {"the help on the standard output", L"--help", Stream::output, 0,
     {"Bilan des résultats de « Reconnaissance auditive de battues ».",
      "« - » l'écrit sur la sortie standard"}},
    {"a missing source on the standard error", L"--csv - Z:\\nonexistent\\dossier", Stream::errors, 1,
     {"Z:\\nonexistent\\dossier: introuvable", "rien n'a été exporté, une source est introuvable"}},
    {"a missing folder's reason on the standard error", L"--csv Z:\\nonexistent\\bilan.csv %CLASS%",
     Stream::errors, 1, {"ne peut créer Z:\\nonexistent\\bilan.csv : dossier introuvable"}},
    {"the CSV on the standard output", L"--csv - --decimal-comma %CLASS%", Stream::output, 0,
     {"Élève;Nom complet;Date et heure;Exercice;Questions", "\"Élodie\";",
      "2024-03-05T14:07:09;\"Exercice complet\";11;9;3;2;\"7,9\";\"12,85\""}},
};

void PrintTo(const TextCase& c, std::ostream* out) { *out << c.what; }

class BilanConsoleText : public ::testing::TestWithParam<TextCase> {};

TEST_P(BilanConsoleText, AConsoleShowsItsCharacters) {
    const TextCase& c = GetParam();
    haveOwnConsole();
    const ClassFolder folder;
    const HANDLE screen = newScreen();
    ASSERT_NE(screen, INVALID_HANDLE_VALUE) << "no screen buffer: error " << GetLastError();
    const HANDLE other = nullDevice();
    const bool to_output = c.stream == Stream::output;
    EXPECT_EQ(runBilan(withClassFolder(c.arguments, folder.path), to_output ? screen : other,
                       to_output ? other : screen),
              c.exit_code);
    const std::string shown = screenText(screen);
    for (const std::string& text : c.shown) EXPECT_NE(shown.find(text), std::string::npos) << text << "\non the screen:\n" << shown;
    CloseHandle(other);
    CloseHandle(screen);
}

TEST_P(BilanConsoleText, AFileGetsUtf8Bytes) {
    const TextCase& c = GetParam();
    const ClassFolder folder;
    const fs::path file = folder.path / "text.txt";
    const HANDLE written = newFile(file);
    ASSERT_NE(written, INVALID_HANDLE_VALUE);
    const HANDLE other = nullDevice();
    const bool to_output = c.stream == Stream::output;
    EXPECT_EQ(runBilan(withClassFolder(c.arguments, folder.path), to_output ? written : other,
                       to_output ? other : written),
              c.exit_code);
    CloseHandle(written);
    CloseHandle(other);
    const std::string bytes = bytesOf(file);
    for (const std::string& text : c.shown) EXPECT_NE(bytes.find(text), std::string::npos) << text << "\nin the file:\n" << bytes;
}

// A stream's buffer fills and is written whenever it must, often inside a character.
TEST(ConsoleWriter, ShowsCharactersThatTwoWritesCut) {
    haveOwnConsole();
    const std::string clef = "\xF0\x9D\x84\x9E";  // U+1D11E, two UTF-16 units
    struct Case {
        const char* what;
        std::vector<std::string> writes;
        std::string shown;
    };
    const Case cases[] = {
        {"an é byte by byte", {"rien n'a ", "\xC3", "\xA9", "t\xC3", "\xA9 export\xC3\xA9"},
         "rien n'a été exporté"},
        {"a character of four bytes in three writes",
         {"clef " + clef.substr(0, 1), clef.substr(1, 2), clef.substr(3) + " sol"}, "clef " + clef + " sol"},
        {"a malformed byte", {"a\xFF", "b"}, "a\xEF\xBF\xBD" "b"},
    };
    for (const Case& c : cases) {
        const HANDLE screen = newScreen();
        ASSERT_NE(screen, INVALID_HANDLE_VALUE);
        win32::ConsoleWriter writer(screen);
        for (const std::string& piece : c.writes) EXPECT_TRUE(writer.write(piece)) << c.what;
        EXPECT_EQ(screenText(screen), c.shown + "\n") << c.what;
        CloseHandle(screen);
    }
}

TEST(ConsoleWriter, AStreamOfLongTextShowsEveryCharacterWhereItsBufferIsWritten) {
    haveOwnConsole();
    const HANDLE screen = newScreen();
    ASSERT_NE(screen, INVALID_HANDLE_VALUE);
    // Longer than the stream's buffer, so that it is written in the middle of an é.
    std::string line;
    while (line.size() < 3000) line += "é";
    {
        win32::ConsoleStreamBuffer buffer(screen);
        std::ostream stream(&buffer);
        stream << "x" << line << "\n" << std::flush;
    }
    std::string shown;
    for (const std::string& row : [&] {
             std::vector<std::string> rows;
             std::istringstream text(screenText(screen));
             for (std::string r; std::getline(text, r);) rows.push_back(r);
             return rows;
         }())
        shown += row;
    EXPECT_EQ(shown, "x" + line);
    CloseHandle(screen);
}

INSTANTIATE_TEST_SUITE_P(Texts, BilanConsoleText, ::testing::ValuesIn(text_cases),
                         [](const auto& info) { return std::to_string(info.index); });

}  // namespace
}  // namespace battues
