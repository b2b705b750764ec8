// Each pupil's marks over time as inline SVG, readable without the script: one polyline per
// exercise (its points drawn by a marker, not one element each, so a class of a million marks
// stays a page a browser opens), every chart on the class's time axis so that they compare, and
// as text a caption and the latest marks in a table a screen reader can read or skip.
#include <algorithm>
#include <charconv>
#include <cmath>

#include "summary/class_page_parts.h"
#include "summary/class_page_texts.h"
#include "summary/html_text.h"

namespace battues::summary {

namespace {

// The plot's size in SVG user units, not pixels. With 100 units for 20 marks, one mark is 5 units
// high: 20 sits at y = 0 and 0 at y = 100.
constexpr int plot_width = 500;
constexpr int plot_height = 100;
constexpr double highest_mark = 20.0;
constexpr double units_per_mark = plot_height / highest_mark;
// Must agree with the style sheet, which has rules .l0 to .l11, .p0 to .p11 and .c0 to .c11.
// Exercise 12 takes the colour of exercise 0 again.
constexpr int colours = 12;
// The marks listed as text under each chart: the latest ones; the CSV has them all.
constexpr std::size_t listed_marks = 30;

// A place in the plot. SVG's y grows downwards, so a smaller y is a better mark.
struct Point {
    int x;
    int y;
};

// to_chars ignores the locale, so no thousands separator can slip into the coordinates. It writes
// no terminating zero, hence the append by pointers; 24 characters hold any 64-bit value with its
// sign.
void appendWhole(std::string& out, long long value) {
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

// Points that fall on one column of the plot draw as the first, the lowest, the highest and
// the last of them: the same strokes, far fewer bytes for a pupil with years of exercises.
std::vector<Point> drawnPoints(const std::vector<Point>& points) {
    // Points of one column must be neighbours in the input, which the records' date order ensures.
    // A column gives at most four points, so a polyline is bounded by the plot's width and not by
    // the number of marks.
    std::vector<Point> drawn;
    for (std::size_t start = 0; start < points.size();) {
        std::size_t end = start;
        std::size_t low = start;
        std::size_t high = start;
        while (end < points.size() && points[end].x == points[start].x) {
            if (points[end].y < points[low].y) low = end;
            if (points[end].y > points[high].y) high = end;
            ++end;
        }
        // The two extremes are put back in time order so that the line doesn't run backwards. For
        // y values 50, 20, 80, 30, 40 in one column, the indexes kept are 0, 1, 2 and 4.
        std::size_t kept[] = {start, std::min(low, high), std::max(low, high), end - 1};
        // The indexes never decrease, so comparing each with the one before is enough to drop
        // repeats. A column with a single point has 0 four times and draws it once.
        for (std::size_t k = 0; k < 4; ++k)
            if (k == 0 || kept[k] != kept[k - 1]) drawn.push_back(points[kept[k]]);
        start = end;
    }
    return drawn;
}

// The axes and the point markers, defined once for every chart.
void appendDefinitions(std::string& out, const ClassPageData& data) {
    out += "<svg class=\"definitions\" aria-hidden=\"true\" width=\"0\" height=\"0\"><defs>";
    // The style sheet's .l rules refer to these marker ids. With userSpaceOnUse the dots keep
    // their size whatever the stroke's width.
    for (int c = 0; c < colours; ++c)
        out += "<marker id=\"m" + std::to_string(c) +
               "\" viewBox=\"-3 -3 6 6\" markerWidth=\"6\" markerHeight=\"6\" markerUnits=\"userSpaceOnUse\">"
               "<circle r=\"2.2\" class=\"p" + std::to_string(c) + "\"/></marker>";
    // Presentation attributes rather than the style sheet's: they reach the copies that <use>
    // makes of the axes.
    out += "<g id=\"axes\" font-size=\"9\" fill=\"#333\"><path class=\"grid\" d=\"";
    // One grid line every 5 marks: 0 is drawn at y = 100, 5 at 75 and 20 at 0.
    for (int mark = 0; mark <= 20; mark += 5) {
        out += "M0 ";
        appendWhole(out, std::lround((highest_mark - mark) * units_per_mark));
        out += "H" + std::to_string(plot_width);
    }
    out += "\"/>";
    for (int mark = 0; mark <= 20; mark += 5) {
        out += "<text text-anchor=\"end\" x=\"-5\" y=\"";
        // y places the text's baseline, so 4 units more bring the 9-unit figures level with their
        // grid line.
        appendWhole(out, std::lround((highest_mark - mark) * units_per_mark) + 4);
        out += "\">" + std::to_string(mark) + "</text>";
    }
    // These dates are the ends of the whole class's span, not a pupil's. They mean something only
    // when data.anyMark is true, which appendMarkCharts checks first.
    out += "<text x=\"0\" y=\"" + std::to_string(plot_height + 16) + "\">" +
           pageDate(data.firstMarked) + "</text><text text-anchor=\"end\" x=\"" + std::to_string(plot_width) +
           "\" y=\"" + std::to_string(plot_height + 16) + "\">" + pageDate(data.lastMarked) + "</text></g>";
    out += "</defs></svg>\n";
}

void appendPolyline(std::string& out, const ClassPageData& data, const PupilExercise& group) {
    // At least one day, so that a class whose marks all share one moment doesn't divide by zero.
    // Two marks six hours apart, alone in the class, are then 125 units apart instead of filling
    // the axis.
    const LocalSeconds span = std::max(data.lastMarked - data.firstMarked, seconds_per_day);
    std::vector<Point> points;
    for (std::size_t i = group.first; i < group.last; ++i) {
        const ExerciseRecord& record = data.record(i);
        const std::optional<double> grade = record.totals.grade();
        // An exercise without a mark leaves no point; the line joins the marks on either side of
        // it.
        if (!grade) continue;
        const auto x = static_cast<int>(std::llround(static_cast<double>(plot_width) *
                                                     static_cast<double>(record.when - data.firstMarked) /
                                                     static_cast<double>(span)));
        // A mark of 13.5 gives (20 - 13.5) * 5 = 32.5, rounded to y = 33.
        points.push_back({x, static_cast<int>(std::lround((highest_mark - *grade) * units_per_mark))});
    }
    if (points.empty()) return;
    // The class gives the colour, which repeats after 12 exercises; data-e keeps the true exercise
    // index, the same value as on the table's rows.
    out += "<polyline class=\"l" + std::to_string(group.exercise % colours) + "\" data-e=\"" +
           std::to_string(group.exercise) + "\" points=\"";
    bool first = true;
    for (const Point& point : drawnPoints(points)) {
        if (!first) out += ' ';
        first = false;
        appendWhole(out, point.x);
        out += ',';
        appendWhole(out, point.y);
    }
    out += "\"/>";
}

// `label` must already be escaped, since it is added as it is. The groups arrive exercise by
// exercise, so their marks are gathered and sorted again by date; the stable sort keeps marks of
// the same moment in exercise order.
void appendMarkList(std::string& out, const ClassPageData& data, std::size_t first_group,
                    std::size_t last_group, const std::string& label) {
    std::vector<std::size_t> marked;
    for (std::size_t g = first_group; g < last_group; ++g)
        for (std::size_t i = data.groups[g].first; i < data.groups[g].last; ++i)
            if (data.record(i).totals.grade()) marked.push_back(i);
    std::stable_sort(marked.begin(), marked.end(),
                     [&data](std::size_t a, std::size_t b) { return data.record(a).when < data.record(b).when; });
    // With 45 marks, `from` is 15: the list shows the last 30, oldest first, and the sentence
    // above it counts 15 older ones. With 30 or fewer it starts at 0 and no sentence is written.
    const std::size_t from = marked.size() > listed_marks ? marked.size() - listed_marks : 0;
    // Depends on the whole class, not on this pupil, so the tables have the same columns from one
    // pupil to the next.
    const bool named = data.exercisesUsed > 1;
    out += "<details><summary>Les notes de " + label + ", en tableau</summary>\n";
    if (from > 0)
        out += "<p>Les " + std::to_string(marked.size() - from) + " dernières notes ; les " + std::to_string(from) +
               " plus anciennes sont dans le CSV (battues-bilan --csv).</p>\n";
    out += "<table class=\"marks\"><thead><tr><th scope=\"col\">Date</th>";
    if (named) out += "<th scope=\"col\">Exercice</th>";
    out += "<th scope=\"col\">Note sur 20</th></tr></thead><tbody>\n";
    for (std::size_t k = from; k < marked.size(); ++k) {
        const ExerciseRecord& record = data.record(marked[k]);
        out += "<tr data-e=\"" + std::to_string(record.exercise) + "\"><td>" + pageDateTime(record.when) + "</td>";
        if (named) {
            out += "<td>";
            appendHtmlText(out, data.results->exerciseLabel(record.exercise));
            out += "</td>";
        }
        out += "<td>" + pageMark(record.totals.grade()) + "</td></tr>\n";
    }
    out += "</tbody></table></details>\n";
}

// Takes one pupil's groups, [first_group, last_group). A first pass gathers the caption's figures
// before anything is written, so a pupil without marks leaves no empty figure.
void appendPupilChart(std::string& out, const ClassPageData& data, std::size_t first_group,
                      std::size_t last_group) {
    std::int32_t marks = 0;
    std::optional<double> lowest;
    std::optional<double> highest;
    const ExerciseRecord* latest = nullptr;
    for (std::size_t g = first_group; g < last_group; ++g)
        for (std::size_t i = data.groups[g].first; i < data.groups[g].last; ++i) {
            const ExerciseRecord& record = data.record(i);
            const std::optional<double> grade = record.totals.grade();
            if (!grade) continue;
            ++marks;
            lowest = lowest ? std::min(*lowest, *grade) : *grade;
            highest = highest ? std::max(*highest, *grade) : *grade;
            // With >=, the later record in group order wins when two share a date. That is also
            // the last row of appendMarkList, so the caption and the table agree.
            if (latest == nullptr || record.when >= latest->when) latest = &record;
        }
    if (marks == 0) return;
    const std::int32_t pupil = data.groups[first_group].pupil;
    const std::string label = htmlText(data.results->pupils[static_cast<std::size_t>(pupil)].label());
    const std::string id = "n" + std::to_string(pupil);
    // Starts from a date that belongs to a mark, then goes down. The records are by date only
    // within a group, so the first record of the first group need not be the earliest.
    LocalSeconds earliest = latest->when;
    for (std::size_t g = first_group; g < last_group; ++g)
        for (std::size_t i = data.groups[g].first; i < data.groups[g].last; ++i)
            if (data.record(i).totals.grade()) earliest = std::min(earliest, data.record(i).when);

    out += "<figure class=\"chart\" data-pupil=\"" + std::to_string(pupil) + "\"><figcaption id=\"" + id + "\">" +
           label + " : " + std::to_string(marks) + (marks == 1 ? " note" : " notes") + " du " + pageDate(earliest) +
           " au " + pageDate(latest->when) + ", de " + pageMark(lowest) + " à " + pageMark(highest) +
           " ; dernière note " + pageMark(latest->totals.grade()) + ".</figcaption>\n";
    // The box runs from -28 to 512 across and from -8 to 124 down: room around the 500 by 100 plot
    // for the mark figures on the left, the dates below and the dots at the edges.
    out += "<svg viewBox=\"-28 -8 540 132\" aria-hidden=\"true\"><use href=\"#axes\"/>";
    for (std::size_t g = first_group; g < last_group; ++g) appendPolyline(out, data, data.groups[g]);
    out += "</svg>\n";
    appendMarkList(out, data, first_group, last_group, label);
    out += "</figure>\n";
}

// With a single exercise there is nothing to tell apart. The index `e` chooses the colour as in
// appendPolyline, so the dots match the lines.
void appendLegend(std::string& out, const ClassPageData& data) {
    if (data.exercisesUsed < 2) return;
    out += "<ul class=\"legend\">";
    for (std::size_t e = 0; e < data.exerciseUsed.size(); ++e) {
        if (!data.exerciseUsed[e]) continue;
        out += "<li><span class=\"c" + std::to_string(e % colours) + "\" aria-hidden=\"true\">●</span> ";
        appendHtmlText(out, data.results->exerciseLabel(static_cast<std::int32_t>(e)));
        out += "</li>";
    }
    out += "</ul>\n";
}

}  // namespace

void appendMarkCharts(std::string& out, const ClassPageData& data) {
    if (!data.anyMark) {
        out += "<p>Aucune note à montrer.</p>\n";
        return;
    }
    appendDefinitions(out, data);
    appendLegend(out, data);
    // Each turn takes the run of groups with the same pupil. This relies on classPageData's order:
    // if a pupil's groups were apart, the pupil would get two figures with the same id.
    for (std::size_t g = 0; g < data.groups.size();) {
        std::size_t end = g;
        while (end < data.groups.size() && data.groups[end].pupil == data.groups[g].pupil) ++end;
        appendPupilChart(out, data, g, end);
        g = end;
    }
}

}  // namespace battues::summary
