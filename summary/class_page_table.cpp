// The class table: a row per pupil and exercise, as the summary's window counts them. Each cell
// carries its sort key (data-k), so that the script sorts numbers as numbers and names in the
// class's order; the table reads whole without the script.
#include <charconv>
#include <optional>

#include "summary/class_page_parts.h"
#include "summary/class_page_texts.h"
#include "summary/html_text.h"
#include "summary/pupil_summary.h"

namespace battues::summary {

namespace {

// appendRow writes its cells in this same order; a column added here needs a cell in both of its
// branches.
constexpr std::string_view column_names[] = {"Élève", "Exercice", "Exercices", "Dernière note",
                                             "Meilleure", "Moyenne", "Tendance", "Dernière date"};

// Gives the shortest digits that read back as the same double, with a point whatever the locale,
// so a key loses nothing to the rounding of the text shown.
void appendNumber(std::string& out, double value) {
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

// A cell with its sort key; no key sorts first.
void appendCell(std::string& out, std::optional<double> key, std::string_view shown, bool escape = false) {
    // `shown` goes in as it is unless `escape` is true, so text that comes from a file must be
    // passed with true. A missing key leaves data-k empty, which keeps "no mark" distinct from a
    // mark of 0.
    out += "<td data-k=\"";
    if (key) appendNumber(out, *key);
    out += "\">";
    if (escape)
        appendHtmlText(out, shown);
    else
        out += shown;
    out += "</td>";
}

// One row's figures. The empty optionals mean there is nothing to show, which is not the same as
// 0.
struct GroupFigures {
    std::int32_t exercises = 0;
    std::optional<double> last;
    std::optional<double> best;
    std::optional<double> mean;
    std::optional<double> trend;
    std::optional<LocalSeconds> lastWhen;
};

// Relies on the group's records being by date: the last one seen gives the last date and
// marks.back() the last mark. Marks 8, 14, 11 give last 11, best 14 and mean 11.
GroupFigures figuresOf(const ClassPageData& data, const PupilExercise& group) {
    GroupFigures figures;
    figures.exercises = static_cast<std::int32_t>(group.last - group.first);
    std::vector<double> marks;
    for (std::size_t i = group.first; i < group.last; ++i) {
        const ExerciseRecord& record = data.record(i);
        // Set for a record without a mark too, so the last date can be later than the last mark's.
        figures.lastWhen = record.when;
        if (const std::optional<double> grade = record.totals.grade()) marks.push_back(*grade);
    }
    // Guards front(), back() and the division by the number of marks; without marks these figures
    // stay empty.
    if (!marks.empty()) {
        double sum = 0;
        double best = marks.front();
        for (const double mark : marks) {
            sum += mark;
            best = std::max(best, mark);
        }
        figures.last = marks.back();
        figures.best = best;
        figures.mean = sum / static_cast<double>(marks.size());
        figures.trend = markTrend(marks);
    }
    return figures;
}

// A null `group` stands for a pupil without any record, who still gets a row, so that the table
// lists the whole class.
void appendRow(std::string& out, const ClassPageData& data, std::int32_t pupil,
               const PupilExercise* group) {
    const ClassResults& results = *data.results;
    out += "<tr";
    if (group != nullptr) out += " data-e=\"" + std::to_string(group->exercise) + "\"";
    // The key is the pupil's index, so sorting on this column brings back the class's order rather
    // than an alphabetical one.
    out += "><th scope=\"row\" data-k=\"" + std::to_string(pupil) + "\">";
    appendHtmlText(out, results.pupils[static_cast<std::size_t>(pupil)].label());
    out += "</th>";
    if (group == nullptr) {
        appendCell(out, std::nullopt, page_no_mark);
        appendCell(out, 0, "0");
        // Columns 3 to 7, after the name, the exercise and the count: five cells that complete the
        // eight.
        for (int column = 3; column < 8; ++column) appendCell(out, std::nullopt, page_no_mark);
        out += "</tr>\n";
        return;
    }
    const GroupFigures figures = figuresOf(data, *group);
    // Sorted by the exercise's index, not its label. The label is the one cell escaped here; the
    // others hold figures and dates made by our own functions.
    appendCell(out, group->exercise, results.exerciseLabel(group->exercise), true);
    appendCell(out, figures.exercises, std::to_string(figures.exercises));
    appendCell(out, figures.last, pageMark(figures.last));
    appendCell(out, figures.best, pageMark(figures.best));
    appendCell(out, figures.mean, pageMark(figures.mean));
    appendCell(out, figures.trend, pageTrend(figures.trend));
    if (figures.lastWhen)
        appendCell(out, static_cast<double>(*figures.lastWhen), pageDateTime(*figures.lastWhen));
    else
        appendCell(out, std::nullopt, page_no_mark);
    out += "</tr>\n";
}

// The filter by exercise: hidden until the script shows it and makes it work.
void appendFilter(std::string& out, const ClassPageData& data) {
    // Each option's value is the exercise's index, as in the rows' data-e, and the empty value
    // stands for all of them. Exercises that no record names are left out, so no choice leads to
    // an empty table.
    out += "<p id=\"filtre\" hidden><label for=\"exercice\">Exercice affiché</label> "
           "<select id=\"exercice\"><option value=\"\">Tous les exercices</option>";
    for (std::size_t e = 0; e < data.exerciseUsed.size(); ++e) {
        if (!data.exerciseUsed[e]) continue;
        out += "<option value=\"" + std::to_string(e) + "\">";
        appendHtmlText(out, data.results->exerciseLabel(static_cast<std::int32_t>(e)));
        out += "</option>";
    }
    out += "</select></p>\n";
}

}  // namespace

void appendClassTable(std::string& out, const ClassPageData& data) {
    appendFilter(out, data);
    out += "<table id=\"classe\">\n<caption>Les élèves et leurs exercices : nombre d'exercices, notes sur 20, "
           "tendance des " + std::to_string(trend_exercises) +
           " dernières notes en points par exercice. Un clic sur un titre de colonne trie le tableau.</caption>\n"
           "<thead><tr>";
    for (std::size_t c = 0; c < std::size(column_names); ++c) {
        out += "<th scope=\"col\"";
        // The rows are written in pupil order, so the first column is already sorted when the page
        // opens.
        if (c == 0) out += " aria-sort=\"ascending\"";
        out += ">";
        out += column_names[c];
        out += "</th>";
    }
    out += "</tr></thead>\n<tbody>\n";
    const auto pupils = static_cast<std::int32_t>(data.results->pupils.size());
    // `next` moves through the groups, sorted by pupil, alongside the pupils. With groups for
    // pupils 0, 0 and 2 in a class of three, pupil 0 gets two rows, pupil 1 an empty one and pupil
    // 2 one.
    std::size_t next = 0;
    for (std::int32_t pupil = 0; pupil < pupils; ++pupil) {
        // The end is tested first, since the pupils after the last group would otherwise read past
        // the vector.
        if (next == data.groups.size() || data.groups[next].pupil != pupil) {
            appendRow(out, data, pupil, nullptr);
            continue;
        }
        for (; next < data.groups.size() && data.groups[next].pupil == pupil; ++next)
            appendRow(out, data, pupil, &data.groups[next]);
    }
    out += "</tbody>\n</table>\n";
}

}  // namespace battues::summary
