#pragma once
// Which of day and month comes first in the lines of one results file. The locale that wrote a
// line is not in the file, and a pupil's file gathers lines from several sessions and computers,
// so each line's order comes from all the evidence there is: a day above 12 in the line, or in
// the file's lines of the same form; the short-date forms of the locales the exercise is used
// under (a form only month-first locales write); and, where nothing can tell (C against British
// English with every day at most 12), the way this computer's own locale writes dates, which is
// then a guess the teacher is told of. Std only.

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/locale_format.h"
#include "results/line_date.h"

namespace battues {

struct OrderChoice {
    DateOrder order = DateOrder::day_first;
    bool guessed = false;  // nothing in the file told; the computer's own order was taken
    bool operator==(const OrderChoice&) const = default;
};

// The orders in which the known locales that write `form` put their dates; the day first for a
// form none of them writes, as most of the world does.
std::vector<DateOrder> ordersOfForm(const DateForm& form);

// The order `locale` writes its short date in.
DateOrder dateOrderOf(const LocaleFormat& locale);

// Gathers what every line of a file shows, then gives each line its order.
class FileDateOrders {
public:
    // `machine`: the order of this computer's locale, for what nothing else decides.
    explicit FileDateOrders(DateOrder machine) : machine_(machine) {}

    // Call for every line of the file before the first orderFor.
    void add(const LineDate& line);
    // The order to read `line` with.
    OrderChoice orderFor(const LineDate& line);

private:
    // A form without its clock and decimal separator: lines of one key whose clock and
    // separator may match are compatible.
    using FormKey = std::pair<std::string, std::size_t>;
    using Shown = std::pair<LineClock, char>;  // the clock and separator a line shows
    struct Proofs {
        bool dayFirst = false;
        bool monthFirst = false;
    };
    struct KeyEvidence {
        std::map<Shown, Proofs> byShown;
        std::map<Shown, OrderChoice> decided;
    };

    static FormKey keyOf(const DateForm& form);
    // The evidence of the form's key; the last one found is kept, since most lines of a file
    // share one form.
    KeyEvidence& evidenceOf(const DateForm& form);
    OrderChoice decide(const KeyEvidence& evidence, const DateForm& form) const;

    DateOrder machine_;
    std::map<FormKey, KeyEvidence> evidence_;
    std::map<FormKey, KeyEvidence>::iterator last_ = evidence_.end();
};

}  // namespace battues
