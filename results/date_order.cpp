#include "results/date_order.h"

#include <algorithm>
#include <bit>
#include <string_view>

namespace battues {

namespace {

// Longer separators than this are not a locale's; the rest is left out of the form, so that a
// damaged file cannot make one key of every line.
constexpr std::size_t longest_separators = 16;
// Formatted to find a locale's order: every number tells its place.
constexpr LocalDateTime order_probe{2001, 11, 23, 0, 0, 0, 0};
constexpr int two_digit_years = 100;
// Lines decided by their neighbours may decide others in turn; a few rounds settle a file.
constexpr int neighbour_rounds = 8;

constexpr DateOrder dmy = DateOrder::day_first;
constexpr DateOrder mdy = DateOrder::month_first;
constexpr DateOrder ymd = DateOrder::year_first;
constexpr int no_name = -1;
constexpr int named_middle = 1;

enum Clocks : unsigned { clock_24 = 1, clock_12 = 2, both_clocks = clock_24 | clock_12 };

struct KnownForm {
    std::string_view locale;
    std::string_view separators;
    std::size_t yearDigits;
    int namedMonthPlace;
    unsigned clocks;
    char decimal;
    DateOrder order;
};

// The short dates, clocks and decimal separators of the locales the exercise meets on school
// computers: as the C library writes them (the first block), and as Windows' Region settings
// offer them (the short-date and long-time lists of fr-FR, fr-BE, fr-CA, fr-CH, en-US, en-GB and
// de-DE). Forms whose four-digit year comes first need no entry. Month-first locales of other
// parts of the world whose form is a day-first one here (ka_GE, tl_PH) are read day first
// unless the file says otherwise.
constexpr KnownForm known_forms[] = {
    {"fr_FR", "/|/", 4, no_name, clock_24, ',', dmy},
    {"fr_BE", "/|/", 2, no_name, clock_24, ',', dmy},
    {"fr_CH", ". |. ", 2, no_name, clock_24, '.', dmy},
    {"de_DE", ".|.", 4, no_name, clock_24, ',', dmy},
    {"en_GB", "/|/", 2, no_name, clock_24, '.', dmy},
    {"en_US", "/|/", 4, no_name, clock_12, '.', mdy},
    {"C", "/|/", 2, no_name, clock_24, '.', mdy},
    // dd/MM/yyyy, dd/MM/yy, dd.MM.yy, dd-MM-yy
    {"fr-FR", "/|/", 4, no_name, clock_24, ',', dmy},
    {"fr-FR", "/|/", 2, no_name, clock_24, ',', dmy},
    {"fr-FR", ".|.", 2, no_name, clock_24, ',', dmy},
    {"fr-FR", "-|-", 2, no_name, clock_24, ',', dmy},
    // dd-MM-yy, dd/MM/yy, dd.MM.yy, dd/MM/yyyy, d/MM/yyyy
    {"fr-BE", "-|-", 2, no_name, clock_24, ',', dmy},
    {"fr-BE", "/|/", 2, no_name, clock_24, ',', dmy},
    {"fr-BE", ".|.", 2, no_name, clock_24, ',', dmy},
    {"fr-BE", "/|/", 4, no_name, clock_24, ',', dmy},
    // yy-MM-dd, dd-MM-yy, dd/MM/yy, yy MM dd
    {"fr-CA", "-|-", 2, no_name, clock_24, ',', ymd},
    {"fr-CA", "-|-", 2, no_name, clock_24, ',', dmy},
    {"fr-CA", "/|/", 2, no_name, clock_24, ',', dmy},
    {"fr-CA", " | ", 2, no_name, clock_24, ',', ymd},
    // dd.MM.yyyy, dd.MM.yy, dd/MM/yyyy, dd/MM/yy
    {"fr-CH", ".|.", 4, no_name, clock_24, '.', dmy},
    {"fr-CH", ".|.", 2, no_name, clock_24, '.', dmy},
    {"fr-CH", "/|/", 4, no_name, clock_24, '.', dmy},
    {"fr-CH", "/|/", 2, no_name, clock_24, '.', dmy},
    // M/d/yyyy, MM/dd/yyyy, M/d/yy, MM/dd/yy, yy/MM/dd, dd-MMM-yy; 12- and 24-hour times
    {"en-US", "/|/", 4, no_name, both_clocks, '.', mdy},
    {"en-US", "/|/", 2, no_name, both_clocks, '.', mdy},
    {"en-US", "/|/", 2, no_name, both_clocks, '.', ymd},
    {"en-US", "-|-", 2, named_middle, both_clocks, '.', dmy},
    // dd/MM/yyyy, dd/MM/yy, d/M/yy, d.M.yy; 24- and 12-hour times
    {"en-GB", "/|/", 4, no_name, both_clocks, '.', dmy},
    {"en-GB", "/|/", 2, no_name, both_clocks, '.', dmy},
    {"en-GB", ".|.", 2, no_name, both_clocks, '.', dmy},
    // dd.MM.yyyy, dd.MM.yy, d.M.yyyy, d.M.yy, dd-MM-yy
    {"de-DE", ".|.", 4, no_name, clock_24, ',', dmy},
    {"de-DE", ".|.", 2, no_name, clock_24, ',', dmy},
    {"de-DE", "-|-", 2, no_name, clock_24, ',', dmy},
};

bool writes(const KnownForm& known, const DateForm& form) {
    for (const LineClock clock : {LineClock::twenty_four_hour, LineClock::twelve_hour}) {
        const unsigned bit = clock == LineClock::twenty_four_hour ? clock_24 : clock_12;
        if ((known.clocks & bit) == 0) continue;
        if (form.compatibleWith({std::string(known.separators), known.yearDigits,
                                 known.namedMonthPlace, clock, known.decimal}))
            return true;
    }
    return false;
}

bool single(DateOrders orders) { return std::popcount(orders) == 1; }
DateOrder onlyOrder(DateOrders orders) {
    return static_cast<DateOrder>(std::countr_zero(static_cast<unsigned>(orders)));
}
bool has(DateOrders orders, DateOrder order) { return (orders & bitOf(order)) != 0; }

// Whether lines that show `other` show at least what `form` shows: its clock, its separator.
bool showsAsMuch(const DateForm& other, const DateForm& form) {
    return (form.clock == LineClock::none || other.clock == form.clock) &&
           (form.decimal == 0 || other.decimal == form.decimal);
}

}  // namespace

DateOrders ordersOfForm(const DateForm& form) {
    DateOrders orders = 0;
    for (const KnownForm& known : known_forms)
        if (writes(known, form)) orders |= bitOf(known.order);
    if (orders != 0) return orders;
    // A month name typed into a picture: the day before it, the year after it ("02-févr.-27"),
    // as every locale that writes names does; no one writes the year before a name and a day.
    switch (form.namedMonthPlace) {
    case 0: return bitOf(DateOrder::month_first);
    case named_middle: return bitOf(DateOrder::day_first);
    case 2: return bitOf(DateOrder::year_first);
    default: return all_date_orders;
    }
}

DateOrder dateOrderOf(const LocaleFormat& locale) {
    const LineDate probe = lineDateOf(locale.shortDate(order_probe));
    if (probe.count < 3) return DateOrder::day_first;
    if (probe.yearFirst() || probe.numbers[0] == order_probe.year % two_digit_years)
        return DateOrder::year_first;
    return probe.numbers[0] == order_probe.month ? DateOrder::month_first : DateOrder::day_first;
}

FileDateOrders::FormKey FileDateOrders::keyOf(const DateForm& form) {
    return {form.separators.substr(0, longest_separators), form.yearDigits, form.namedMonthPlace};
}

FileDateOrders::LineId FileDateOrders::add(const LineDate& line) {
    DateForm form = line.form;
    form.separators.resize(std::min(form.separators.size(), longest_separators));
    if (last_ >= forms_.size() || !(forms_[last_].form == form)) {
        const Shown shown{form.clock, form.decimal};
        FormKey key = keyOf(form);
        const auto [known, added] =
            form_ids_.try_emplace({key, shown}, static_cast<FormId>(forms_.size()));
        if (added) {
            forms_.push_back({form, &commons_[std::move(key)], ordersOfForm(form), {}, 0});
        }
        last_ = known->second;
    }
    Line record;
    record.form = last_;
    const DateOrders possible = line.possibleOrders();
    if (possible != 0) {
        Common& common = (*forms_[last_].commonOfKey)[{form.clock, form.decimal}];
        common.orders &= possible;
        common.anyLine = true;
        // A line no known writer of its form could have written keeps its own orders.
        const DateOrders among_known = possible & forms_[last_].candidates;
        record.options = among_known != 0 ? among_known : possible;
        for (const DateOrder order : every_date_order)
            record.dates[static_cast<std::size_t>(order)] = line.dateKeyIn(order);
    }
    lines_.push_back(record);
    return static_cast<LineId>(lines_.size() - 1);
}

OrderChoice FileDateOrders::orderFor(LineId id) {
    if (!decided_) {
        decideForms();
        decideByTheFilesOrder();
        for (int round = 0; round < neighbour_rounds && placeLinesBetweenTheirNeighbours();)
            ++round;
        decided_ = true;
    }
    if (chosen_[id]) return *chosen_[id];
    const Line& line = lines_[id];
    if (line.options == 0) return {machine_, false};  // no date to read: the line is damaged
    return guess(line.options);
}

// What each form's lines tell together: a form only one order writes, the one order every
// compatible line gives a date in (those that show as much as the form first, then all), or
// the file's only possible writer of a compatible form.
void FileDateOrders::decideForms() {
    for (Form& line_form : forms_) {
        const DateForm& form = line_form.form;
        DateOrders common = line_form.candidates;
        DateOrders closest = line_form.candidates;
        DateOrders written_alone = 0;
        int alone_orders = 0;
        for (const auto& [shown, lines] : *line_form.commonOfKey) {
            DateForm other = form;
            other.clock = shown.first;
            other.decimal = shown.second;
            if (!lines.anyLine || !form.compatibleWith(other)) continue;
            common &= lines.orders;
            if (showsAsMuch(other, form)) closest &= lines.orders;
            if (const DateOrders orders = ordersOfForm(other); single(orders) &&
                                                               (written_alone & orders) == 0) {
                written_alone |= orders;
                ++alone_orders;
            }
        }
        if (single(line_form.candidates)) {
            line_form.decided = OrderChoice{onlyOrder(line_form.candidates), false};
        } else if (single(closest)) {
            line_form.decided = OrderChoice{onlyOrder(closest), false};
        } else if (single(common)) {
            line_form.decided = OrderChoice{onlyOrder(common), false};
        } else if (alone_orders == 1 && (common & written_alone) != 0) {
            line_form.decided = OrderChoice{onlyOrder(written_alone), false};
        } else {
            line_form.left = std::popcount(common) >= 2 ? common : closest;
        }
    }
    chosen_.assign(lines_.size(), std::nullopt);
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        const Line& line = lines_[i];
        if (line.options == 0) continue;
        const std::optional<OrderChoice>& decided = forms_[line.form].decided;
        if (single(line.options))
            chosen_[i] = OrderChoice{onlyOrder(line.options), false};
        else if (decided && has(line.options, decided->order))
            chosen_[i] = decided;
    }
}

// A form whose lines give dates in several orders: the order that keeps the file's dates
// going forward, as the saves wrote them, where exactly one keeps them best.
void FileDateOrders::decideByTheFilesOrder() {
    std::vector<std::pair<FormId, DateOrder>> decisions;
    for (FormId id = 0; id < forms_.size(); ++id) {
        const DateOrders left = forms_[id].left;
        if (std::popcount(left) < 2) continue;
        std::size_t fewest = SIZE_MAX;
        DateOrder best = DateOrder::day_first;
        bool tied = false;
        for (const DateOrder order : every_date_order) {
            if (!has(left, order)) continue;
            std::size_t backwards = 0;
            std::int32_t previous = 0;
            for (std::size_t i = 0; i < lines_.size(); ++i) {
                std::int32_t date = 0;
                if (chosen_[i])
                    date = dateOf(static_cast<LineId>(i));
                else if (lines_[i].form == id && has(lines_[i].options, order))
                    date = lines_[i].dates[static_cast<std::size_t>(order)];
                if (date == 0) continue;
                if (date < previous) ++backwards;
                previous = date;
            }
            if (backwards < fewest) {
                fewest = backwards;
                best = order;
                tied = false;
            } else if (backwards == fewest) {
                tied = true;
            }
        }
        if (!tied) decisions.emplace_back(id, best);
    }
    for (const auto& [id, order] : decisions) {
        forms_[id].decided = OrderChoice{order, false};
        for (std::size_t i = 0; i < lines_.size(); ++i)
            if (!chosen_[i] && lines_[i].form == id && has(lines_[i].options, order))
                chosen_[i] = forms_[id].decided;
    }
}

// A line still open whose dates in all but one order fall before the last decided line above
// it or after the first below it takes that one. True when a line was decided.
bool FileDateOrders::placeLinesBetweenTheirNeighbours() {
    std::vector<std::int32_t> after(lines_.size() + 1, 0);  // the first decided date below
    for (std::size_t i = lines_.size(); i-- > 0;)
        after[i] = chosen_[i] ? dateOf(static_cast<LineId>(i)) : after[i + 1];
    bool changed = false;
    std::int32_t before = 0;  // the last decided date above
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        if (chosen_[i]) {
            before = dateOf(static_cast<LineId>(i));
            continue;
        }
        const Line& line = lines_[i];
        if (line.options == 0 || (before == 0 && after[i + 1] == 0)) continue;
        DateOrders fitting = 0;
        for (const DateOrder order : every_date_order) {
            const std::int32_t date = line.dates[static_cast<std::size_t>(order)];
            if (has(line.options, order) && date >= before &&
                (after[i + 1] == 0 || date <= after[i + 1]))
                fitting |= bitOf(order);
        }
        if (single(fitting)) {
            chosen_[i] = OrderChoice{onlyOrder(fitting), false};
            before = dateOf(static_cast<LineId>(i));
            changed = true;
        } else if (fitting != 0 && fitting != line.options) {
            lines_[i].options = fitting;  // the guess, if it comes to one, among these
        }
    }
    return changed;
}

// This computer's order where the line gives a date in it, else the day first, else the
// month first.
OrderChoice FileDateOrders::guess(DateOrders options) const {
    if (has(options, machine_)) return {machine_, true};
    for (const DateOrder order : every_date_order)
        if (has(options, order)) return {order, true};
    return {machine_, true};
}

std::int32_t FileDateOrders::dateOf(LineId id) const {
    const Line& line = lines_[id];
    return line.dates[static_cast<std::size_t>(chosen_[id]->order)];
}

}  // namespace battues
