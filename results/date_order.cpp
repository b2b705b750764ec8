#include "results/date_order.h"

#include <algorithm>
#include <string_view>

namespace battues {

namespace {

// Longer separators than this are not a locale's; the rest is left out of the form, so that a
// damaged file cannot make one key of every line.
constexpr std::size_t longest_separators = 16;
// Formatted to find a locale's order: every number tells its place.
constexpr LocalDateTime order_probe{2001, 11, 23, 0, 0, 0, 0};

struct KnownForm {
    std::string_view locale;
    std::string_view separators;
    std::size_t yearDigits;
    LineClock clock;
    char decimal;
    DateOrder order;
};

// The short date, 12-hour clock and decimal separator of the locales the exercise meets on
// school computers, as the C library writes them. Forms of the year first need no entry.
// Month-first locales of other parts of the world whose form is a day-first one here (ka_GE,
// tl_PH) are read day first unless a day above 12 says otherwise.
constexpr LineClock hours_24 = LineClock::twenty_four_hour;
constexpr LineClock hours_12 = LineClock::twelve_hour;
constexpr KnownForm known_forms[] = {
    {"fr_FR", "/|/", 4, hours_24, ',', DateOrder::day_first},
    {"fr_BE", "/|/", 2, hours_24, ',', DateOrder::day_first},
    {"fr_CH", ". |. ", 2, hours_24, '.', DateOrder::day_first},
    {"de_DE", ".|.", 4, hours_24, ',', DateOrder::day_first},
    {"en_GB", "/|/", 2, hours_24, '.', DateOrder::day_first},
    {"en_US", "/|/", 4, hours_12, '.', DateOrder::month_first},
    {"C", "/|/", 2, hours_24, '.', DateOrder::month_first},
};

bool contains(const std::vector<DateOrder>& orders, DateOrder order) {
    return std::find(orders.begin(), orders.end(), order) != orders.end();
}

void addOrder(std::vector<DateOrder>& orders, DateOrder order) {
    if (!contains(orders, order)) orders.push_back(order);
}

}  // namespace

std::vector<DateOrder> ordersOfForm(const DateForm& form) {
    std::vector<DateOrder> orders;
    for (const KnownForm& known : known_forms) {
        if (form.compatibleWith({std::string(known.separators), known.yearDigits, known.clock,
                                 known.decimal}))
            addOrder(orders, known.order);
    }
    if (orders.empty()) orders.push_back(DateOrder::day_first);
    return orders;
}

DateOrder dateOrderOf(const LocaleFormat& locale) {
    const LineDate probe = lineDateOf(locale.shortDate(order_probe));
    if (probe.count < 3) return DateOrder::day_first;
    if (probe.yearFirst()) return DateOrder::year_first;
    return probe.numbers[0] == order_probe.month ? DateOrder::month_first : DateOrder::day_first;
}

FileDateOrders::FormKey FileDateOrders::keyOf(const DateForm& form) {
    return {form.separators.substr(0, longest_separators), form.yearDigits};
}

FileDateOrders::FormId FileDateOrders::add(const LineDate& line) {
    DateForm form = line.form;
    form.separators.resize(std::min(form.separators.size(), longest_separators));
    if (last_ >= forms_.size() || !(forms_[last_].form == form)) {
        const Shown shown{form.clock, form.decimal};
        FormKey key{form.separators, form.yearDigits};
        const auto [known, added] =
            form_ids_.try_emplace({key, shown}, static_cast<FormId>(forms_.size()));
        if (added) forms_.push_back({form, &proofs_[std::move(key)], std::nullopt});
        last_ = known->second;
    }
    Form& known = forms_[last_];
    Proofs& proofs = (*known.proofsOfKey)[{form.clock, form.decimal}];
    const std::optional<DateOrder> proven = line.provenOrder();
    if (proven == DateOrder::day_first) proofs.dayFirst = true;
    if (proven == DateOrder::month_first) proofs.monthFirst = true;
    return last_;
}

OrderChoice FileDateOrders::orderFor(FormId id, std::optional<DateOrder> proven) {
    if (proven) return {*proven, false};
    Form& form = forms_[id];
    if (!form.decided) form.decided = decide(form);
    return *form.decided;
}

OrderChoice FileDateOrders::orderFor(const LineDate& line) {
    DateForm form = line.form;
    form.separators.resize(std::min(form.separators.size(), longest_separators));
    const auto known = form_ids_.find({keyOf(form), {form.clock, form.decimal}});
    if (known == form_ids_.end()) return {line.provenOrder().value_or(DateOrder::day_first), false};
    return orderFor(known->second, line.provenOrder());
}

OrderChoice FileDateOrders::decide(const Form& line_form) const {
    const DateForm& form = line_form.form;
    // The orders that lines of this form prove by a day above 12.
    std::vector<DateOrder> proven;
    // The orders of the lines of this form that only one known locale could have written.
    std::vector<DateOrder> written_alone;
    for (const auto& [shown, proofs] : *line_form.proofsOfKey) {
        DateForm other = form;
        other.clock = shown.first;
        other.decimal = shown.second;
        if (!form.compatibleWith(other)) continue;
        if (proofs.dayFirst) addOrder(proven, DateOrder::day_first);
        if (proofs.monthFirst) addOrder(proven, DateOrder::month_first);
        if (const std::vector<DateOrder> orders = ordersOfForm(other); orders.size() == 1)
            addOrder(written_alone, orders.front());
    }
    if (proven.size() == 1) return {proven.front(), false};
    const std::vector<DateOrder> candidates = ordersOfForm(form);
    if (candidates.size() == 1) return {candidates.front(), false};
    if (proven.empty() && written_alone.size() == 1) return {written_alone.front(), false};
    if (contains(candidates, machine_)) return {machine_, true};
    if (contains(candidates, DateOrder::day_first)) return {DateOrder::day_first, true};
    return {candidates.front(), true};
}

}  // namespace battues
