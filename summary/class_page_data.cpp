/*
 * Turns the class's results into the sorted index that the table and the charts both walk. The
 * records themselves are not moved: small keys are sorted, their record numbers kept, and each run
 * with the same pupil and exercise becomes a group. The same pass notes which exercises occur and
 * the dates between which marks exist.
 */
#include <algorithm>

#include "summary/class_page_parts.h"

namespace battues::summary {

ClassPageData classPageData(const ClassResults& results) {
    ClassPageData data;
    // Only a pointer is kept, so `results` must outlive the returned data and not change
    // meanwhile.
    data.results = &results;
    data.exerciseUsed.assign(results.exercises.size(), false);
    // One sort of small keys, as the CSV's: pupil, exercise, date, then file order.
    struct KeyedRecord {
        std::int32_t pupil;
        std::int32_t exercise;
        LocalSeconds when;
        std::int32_t record;
    };
    std::vector<KeyedRecord> keyed(results.records.size());
    for (std::size_t i = 0; i < keyed.size(); ++i) {
        const ExerciseRecord& record = results.records[i];
        keyed[i] = {record.pupil, record.exercise, record.when, static_cast<std::int32_t>(i)};
        data.exerciseUsed[static_cast<std::size_t>(record.exercise)] = true;
        if (record.totals.grade()) {
            // The first marked record sets both bounds; without the anyMark test the initial 0
            // would pass for a date.
            data.firstMarked = data.anyMark ? std::min(data.firstMarked, record.when) : record.when;
            data.lastMarked = data.anyMark ? std::max(data.lastMarked, record.when) : record.when;
            data.anyMark = true;
        }
    }
    std::stable_sort(keyed.begin(), keyed.end(), [](const KeyedRecord& a, const KeyedRecord& b) {
        if (a.pupil != b.pupil) return a.pupil < b.pupil;
        if (a.exercise != b.exercise) return a.exercise < b.exercise;
        return a.when < b.when;
    });
    data.records.reserve(keyed.size());
    for (std::size_t i = 0; i < keyed.size(); ++i) {
        data.records.push_back(keyed[i].record);
        if (i == 0 || keyed[i].pupil != keyed[i - 1].pupil || keyed[i].exercise != keyed[i - 1].exercise)
            data.groups.push_back({keyed[i].pupil, keyed[i].exercise, i, i});
        // Records of pupils 0, 0, 1 in one exercise give the ranges [0, 2) and [2, 3).
        data.groups.back().last = i + 1;
    }
    data.exercisesUsed = static_cast<std::int32_t>(std::count(data.exerciseUsed.begin(), data.exerciseUsed.end(), true));
    return data;
}

}  // namespace battues::summary
