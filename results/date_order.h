#pragma once
// Which of day, month and year comes first in the lines of one results file. The locale that
// wrote a line is not in the file, and a pupil's file gathers lines from several sessions and
// computers, so each line's order comes from all the evidence there is: the orders in which the
// line's numbers give a date (a day above 12, a year above 31, a month name); the file's other
// lines of the same form, which one locale wrote alike; the short-date forms of the locales the
// exercise is used under, on Linux and in Windows' Region settings (a form only day-first
// locales write); the lines' order in the file, which the saves append in time order; and,
// where nothing can tell (C against British English with every day at most 12), the way this
// computer's own locale writes dates, which is then a guess the teacher is told of. Std only.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "common/locale_format.h"
#include "results/line_date.h"

namespace battues {

struct OrderChoice {
    DateOrder order = DateOrder::day_first;
    bool guessed = false;  // nothing in the file told; the order is this computer's, if it fits
    bool operator==(const OrderChoice&) const = default;
};

// The orders in which the known locales that write `form` put their dates; for a form none of
// them writes, the order its month name shows, or every order.
DateOrders ordersOfForm(const DateForm& form);

// The order `locale` writes its short date in.
DateOrder dateOrderOf(const LocaleFormat& locale);

// Gathers what every line of a file shows, then gives each line its order.
class FileDateOrders {
public:
    using LineId = std::uint32_t;

    // `machine`: the order of this computer's locale, for what nothing else decides.
    explicit FileDateOrders(DateOrder machine) : machine_(machine) {}

    // Call for every line of the file, in the file's order, before the first orderFor.
    LineId add(const LineDate& line);
    // The order to read that line with.
    OrderChoice orderFor(LineId line);

private:
    using FormId = std::uint32_t;
    // A form without its clock and decimal separator: lines of one key whose clock and
    // separator may match are compatible.
    using FormKey = std::tuple<std::string, std::size_t, int>;
    using Shown = std::pair<LineClock, char>;  // the clock and separator a line shows
    // The orders every line of one key and shown clock and separator gives a date in.
    struct Common {
        DateOrders orders = all_date_orders;
        bool anyLine = false;
    };
    struct Form {
        DateForm form;
        std::map<Shown, Common>* commonOfKey;  // what the lines of the same key share
        DateOrders candidates = all_date_orders;
        std::optional<OrderChoice> decided;
        DateOrders left = 0;  // the orders the lines' order in the file may still choose from
    };
    struct Line {
        FormId form = 0;
        DateOrders options = 0;  // the orders the line gives a date in, among its form's
        std::array<std::int32_t, 3> dates{};  // the date in each order, as dateKeyIn gives it
    };

    static FormKey keyOf(const DateForm& form);
    void decideForms();
    void decideByTheFilesOrder();
    bool placeLinesBetweenTheirNeighbours();
    OrderChoice guess(DateOrders options) const;
    std::int32_t dateOf(LineId line) const;

    DateOrder machine_;
    std::map<FormKey, std::map<Shown, Common>> commons_;
    std::vector<Form> forms_;
    std::map<std::pair<FormKey, Shown>, FormId> form_ids_;
    FormId last_ = 0;  // most lines of a file share one form
    std::vector<Line> lines_;
    std::vector<std::optional<OrderChoice>> chosen_;
    bool decided_ = false;
};

}  // namespace battues
