// The class's web page: names from pupils' folders escaped, nothing raw from a file reaching
// the page, and the page of a known class.
#include <gtest/gtest.h>

#include <string>

#include "results/utf8_text.h"
#include "summary/class_page.h"
#include "summary/command_line.h"
#include "summary/html_text.h"
#include "tests/unit/summary_fixture.h"

namespace battues::summary {
namespace {

namespace fs = std::filesystem;

struct HtmlCase {
    const char* name;
    std::string text;
    std::string shown;
};

void PrintTo(const HtmlCase& c, std::ostream* out) { *out << c.name; }

class HtmlTextTest : public ::testing::TestWithParam<HtmlCase> {};

TEST_P(HtmlTextTest, MarkupQuotesControlsAndBadBytesAreShownAsText) {
    EXPECT_EQ(htmlText(GetParam().text), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, HtmlTextTest,
    ::testing::Values(
        HtmlCase{"AccentsAndSymbolsStay", "Jérôme – 5 € ✓", "Jérôme – 5 € ✓"},
        HtmlCase{"ScriptTagAndQuotes", "<script>alert(1)</script>\"'",
                 "&lt;script&gt;alert(1)&lt;/script&gt;&quot;&#39;"},
        HtmlCase{"AmpersandIsNotAnEntity", "a&amp;b", "a&amp;amp;b"},
        HtmlCase{"EscapeSequenceAndBell", "a\x1b]0;t\x07z", "a\uFFFD]0;t\uFFFDz"},
        HtmlCase{"TabNewLineAndDelete", "a\tb\nc\x7f", "a\uFFFDb\uFFFDc\uFFFD"},
        HtmlCase{"C1ControlAndTagCharacters", "a\u009B\U000E0041b", "a\uFFFD\uFFFDb"},
        HtmlCase{"BytesThatAreNotUtf8", "j\xE9r\xF4me", "j\uFFFDr\uFFFDme"},
        HtmlCase{"NulByte", std::string("a\0b", 3), "a\uFFFDb"}),
    [](const auto& info) { return std::string(info.param.name); });

std::string joined(const std::vector<std::string>& pieces) {
    std::string page;
    for (const std::string& piece : pieces) page += piece;
    return page;
}

std::size_t occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

ExerciseRecord record(std::int32_t pupil, std::int32_t exercise, LocalSeconds when, double grade) {
    ExerciseRecord r;
    r.pupil = pupil;
    r.exercise = exercise;
    r.when = when;
    r.totals = {10, 8, 1, 2, grade};
    r.line = 2;
    return r;
}

TEST(ClassPage, NothingFromAFileOrANameReachesThePageRaw) {
    const std::string hostile = "<script>alert(1)</script>\"'";
    ClassResults results;
    results.pupils = {{hostile, "J\xE9r\xF4me \x1b[2J"}};
    results.exercises = {"", "</script><script>alert(2)</script>"};
    results.files = {fs::path("/home/" + hostile + "/Solfanterra/R\xE9sultats.txt")};
    results.records = {record(0, 0, localSeconds(2024, 3, 5, 14, 7, 9), 12.85),
                       record(0, 1, localSeconds(2024, 3, 6, 9, 0, 0), 21.0)};
    results.problems = {{ProblemKind::damaged_line, results.files[0], 3, "ligne illisible",
                         "\x1b]0;pwned\x07<img src=x onerror=alert(3)>"}};
    results.damagedLines = 1;
    const std::string page =
        joined(classPagePieces(results, {{fs::path("/home/" + hostile + "\x01")}, "le 3 janvier 2027 à 01:12"}));

    EXPECT_TRUE(isWellFormedUtf8(page));
    for (const unsigned char byte : page) EXPECT_TRUE(byte >= 0x20 || byte == '\n') << int(byte);
    for (std::size_t i = 0; i < page.size();) {
        const Utf8Step step = utf8StepAt(page, i);
        EXPECT_FALSE(step.code >= 0x7F && step.code <= 0x9F) << "C1 control at " << i;
        i += step.length;
    }
    EXPECT_EQ(occurrences(page, "<script"), 1u);
    EXPECT_EQ(occurrences(page, "<img"), 0u);
    EXPECT_EQ(occurrences(page, "alert(1)</script>"), 0u);
    EXPECT_GE(occurrences(page, "&lt;script&gt;alert(1)&lt;/script&gt;&quot;&#39;"), 3u);  // table, chart, file
    EXPECT_NE(page.find("&lt;/script&gt;&lt;script&gt;alert(2)"), std::string::npos);
    EXPECT_NE(page.find("J\uFFFDr\uFFFDme \uFFFD[2J"), std::string::npos);
    EXPECT_NE(page.find("\uFFFD]0;pwned\uFFFD&lt;img src=x onerror=alert(3)&gt;"), std::string::npos);
}

TEST(ClassPage, AKnownClassGivesItsRowsMarksAndChartPoints) {
    ClassResults results;
    results.pupils = {{"alice", "Alice Martin"}, {"bob", ""}, {"chloe", ""}};
    results.exercises = {"", "Binaires"};
    const LocalSeconds day1 = localSeconds(2024, 3, 1, 10, 0, 0);
    const LocalSeconds day11 = localSeconds(2024, 3, 11, 10, 0, 0);
    results.records = {record(0, 0, day1, 10.0), record(0, 0, day11, 15.5), record(0, 1, day11, 21.0),
                       record(1, 1, localSeconds(2024, 3, 6, 10, 0, 0), 20.0)};
    const std::string page = joined(classPagePieces(results, {{fs::path("/home")}, "le 3 janvier 2027 à 01:12"}));

    // A row per pupil and exercise, and chloe with none.
    EXPECT_EQ(occurrences(page, "<tr data-e=\"0\"><th scope=\"row\""), 1u);
    EXPECT_EQ(occurrences(page, "<tr data-e=\"1\"><th scope=\"row\""), 2u);
    EXPECT_NE(page.find("<tr><th scope=\"row\" data-k=\"2\">chloe</th><td data-k=\"\">—</td><td data-k=\"0\">0</td>"),
              std::string::npos);
    // alice's full exercise: 2 exercises, last 15,50, best 15,50, mean 12,75, last 11/03/2024 10:00.
    EXPECT_NE(page.find("Alice Martin (alice)</th><td data-k=\"0\">Exercice complet</td><td data-k=\"2\">2</td>"
                        "<td data-k=\"15.5\">15,50</td><td data-k=\"15.5\">15,50</td><td data-k=\"12.75\">12,75</td>"
                        "<td data-k=\"\">—</td><td data-k=\"1710151200\">11/03/2024 10:00</td>"),
              std::string::npos);
    // The class's marks span 1 to 11 March: alice's first mark at the left, her last at the right;
    // bob's 20 in the middle, at the top. The open exercise draws nothing.
    EXPECT_NE(page.find("<polyline class=\"l0\" data-e=\"0\" points=\"0,50 500,23\"/>"), std::string::npos);
    EXPECT_NE(page.find("<polyline class=\"l1\" data-e=\"1\" points=\"250,0\"/>"), std::string::npos);
    EXPECT_EQ(occurrences(page, "<polyline"), 2u);
    EXPECT_EQ(occurrences(page, "<figure"), 2u);
    EXPECT_NE(page.find("Page faite le 3 janvier 2027 à 01:12"), std::string::npos);
}

TEST(ClassPage, AMissingSourceWritesNothing) {
    TemporaryFolder folder;
    folder.write("alice/Solfanterra/R\xE9sultats.txt",
                 header_bytes + "\r\n" + exerciseBytes("05/03/2024 14:07:09", 2, 2, "3", "20") + "\r\n");
    const fs::path page = folder.root() / "bilan.html";
    const ClassPageOutcome outcome = makeClassPage({folder.root(), folder.root() / "absent"}, page);
    EXPECT_EQ(outcome.failure, "rien n'a été écrit, une source est introuvable");
    EXPECT_FALSE(fs::exists(page));
    const ClassPageOutcome written = makeClassPage({folder.root()}, page);
    EXPECT_EQ(written.failure, "");
    EXPECT_TRUE(fs::is_regular_file(page));
}

struct HtmlLineCase {
    const char* name;
    std::vector<std::string> arguments;
    std::string error;
    std::optional<fs::path> html;
};

void PrintTo(const HtmlLineCase& c, std::ostream* out) { *out << c.name; }

class HtmlCommandLineTest : public ::testing::TestWithParam<HtmlLineCase> {};

TEST_P(HtmlCommandLineTest, TakesThePagesName) {
    const CommandLine line = parseCommandLine(GetParam().arguments);
    EXPECT_EQ(line.error, GetParam().error);
    if (GetParam().error.empty()) {
        EXPECT_EQ(line.htmlFile, GetParam().html);
    }
}

const std::string html_needs_a_name = "--html demande le nom du fichier à écrire";

INSTANTIATE_TEST_SUITE_P(
    Lines, HtmlCommandLineTest,
    ::testing::Values(
        HtmlLineCase{"NameThenSources", {"--html", "bilan.html", "a"}, "", "bilan.html"},
        HtmlLineCase{"StandardOutput", {"a", "--html", "-"}, "", "-"},
        HtmlLineCase{"NameWithAnEqualsSign", {"--html=--odd.html"}, "", "--odd.html"},
        HtmlLineCase{"ForgottenNameBeforeAnOption", {"--html", "--", "a"}, html_needs_a_name, std::nullopt},
        HtmlLineCase{"EmptyName", {"--html="}, html_needs_a_name, std::nullopt},
        HtmlLineCase{"NotWithTheCsv", {"--csv", "a.csv", "--html", "a.html"},
                     "--csv et --html ne vont pas ensemble : un seul à la fois", std::nullopt},
        HtmlLineCase{"DecimalCommaIsTheCsvs", {"--html", "a.html", "--decimal-comma"},
                     "--decimal-comma ne vaut que pour --csv : la page écrit ses nombres en français",
                     std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace battues::summary
