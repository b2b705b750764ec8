#pragma once
// Which of day and month comes first in the lines of one results file. The locale that wrote a
// line is not in the file, and a pupil's file gathers lines from several sessions and computers,
// so each line's order comes from all the evidence there is: a day above 12 in the line, or in
// the file's lines of the same form; the short-date forms of the locales the exercise is used
// under (a form only month-first locales write); and, where nothing can tell (C against British
// English with every day at most 12), the way this computer's own locale writes dates, which is
// then a guess the teacher is told of. Std only.

#include <cstdint>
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
    // A line's form, as add() numbers the forms of the file.
    using FormId = std::uint32_t;

    // `machine`: the order of this computer's locale, for what nothing else decides.
    explicit FileDateOrders(DateOrder machine) : machine_(machine) {}

    // Call for every line of the file before the first orderFor; the line's form, for orderFor.
    FormId add(const LineDate& line);
    // The order to read a line of that form with, which proves `proven` (its provenOrder()).
    OrderChoice orderFor(FormId form, std::optional<DateOrder> proven);
    // The same for a line given to add.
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
    struct Form {
        DateForm form;
        std::map<Shown, Proofs>* proofsOfKey;  // every proof of lines of the same key
        std::optional<OrderChoice> decided;
    };

    static FormKey keyOf(const DateForm& form);
    OrderChoice decide(const Form& form) const;

    DateOrder machine_;
    std::map<FormKey, std::map<Shown, Proofs>> proofs_;
    std::vector<Form> forms_;
    std::map<std::pair<FormKey, Shown>, FormId> form_ids_;
    FormId last_ = 0;  // most lines of a file share one form
};

}  // namespace battues
