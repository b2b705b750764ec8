// The command line of battues-bilan-page.exe: a folder, then a page file, each taken whole as
// Windows gives it; the usage asked for; what it does not understand told, never taken for a
// folder.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "windows/class_page/page_arguments.h"

namespace battues::win32 {
namespace {

struct ArgumentsCase {
    std::vector<std::wstring> arguments;
    std::optional<std::wstring> folder;
    std::optional<std::wstring> pageFile;
    bool usage;
    std::string error;  // the start of the French reason; empty: none
};

const ArgumentsCase arguments_cases[] = {
    {{}, std::nullopt, std::nullopt, false, ""},
    {{L"C:\\Solfanterra"}, L"C:\\Solfanterra", std::nullopt, false, ""},
    {{L"D:\\Classe de CM2 – Élèves", L"C:\\Users\\prof\\Documents\\Bilan CM2.html"},
     L"D:\\Classe de CM2 – Élèves", L"C:\\Users\\prof\\Documents\\Bilan CM2.html", false, ""},
    {{L"/?"}, std::nullopt, std::nullopt, true, ""},
    {{L"C:\\Solfanterra", L"--aide"}, std::nullopt, std::nullopt, true, ""},
    {{L"-x"}, std::nullopt, std::nullopt, true, "Option inconnue : -x"},
    {{L"/page"}, std::nullopt, std::nullopt, true, "Option inconnue : /page"},
    {{L"a", L"b.html", L"c"}, std::nullopt, std::nullopt, true, "Trop de noms"},
    {{L""}, std::nullopt, std::nullopt, true, "Un nom de dossier ou de fichier est vide"},
};

class PageArgumentsTest : public ::testing::TestWithParam<ArgumentsCase> {};

TEST_P(PageArgumentsTest, ReadsTheLine) {
    const ArgumentsCase& given = GetParam();
    const PageArguments parsed = parsePageArguments(given.arguments);
    EXPECT_EQ(parsed.usage, given.usage);
    EXPECT_EQ(parsed.error.substr(0, given.error.size()), given.error);
    EXPECT_EQ(parsed.error.empty(), given.error.empty()) << parsed.error;
    ASSERT_EQ(parsed.folder.has_value(), given.folder.has_value());
    if (given.folder) {
        EXPECT_EQ(parsed.folder->wstring(), *given.folder);
    }
    ASSERT_EQ(parsed.pageFile.has_value(), given.pageFile.has_value());
    if (given.pageFile) {
        EXPECT_EQ(parsed.pageFile->wstring(), *given.pageFile);
    }
}

INSTANTIATE_TEST_SUITE_P(Lines, PageArgumentsTest, ::testing::ValuesIn(arguments_cases));

TEST(PageUsageTest, NamesBothWaysOfGivingTheFolderAndThePage) {
    const std::string usage = pageUsageText();
    EXPECT_NE(usage.find("battues-bilan-page.exe [DOSSIER [FICHIER.html]]"), std::string::npos);
    EXPECT_NE(usage.find("C:\\Solfanterra"), std::string::npos);
    EXPECT_NE(usage.find("« Bilan de la classe.html » dans Documents"), std::string::npos);
}

}  // namespace
}  // namespace battues::win32
