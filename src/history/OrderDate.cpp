/*
 * Turns a written order date into a Julian day number. A local reader takes a bounded run of
 * digits and refuses the run when another digit follows it. orderDay() then reads day, separator,
 * month, the same separator and year, requires the text to end there, and lets QDate check the
 * calendar.
 */
#include "history/OrderDate.h"

#include <QDate>

namespace velmora::history {
namespace {

// The digits at `at`, at least `least` and at most `most` of them; `at` moves past them.
std::optional<int> digits(QStringView text, qsizetype& at, int least, int most) {
    int value = 0;
    int count = 0;
    while (at < text.size() && count < most && text[at] >= u'0' && text[at] <= u'9') {
        value = value * 10 + (text[at].unicode() - u'0');
        ++at;
        ++count;
    }
    // A digit just past `most` digits fails the run instead of splitting it: "123-04-05" reads 12
    // as the day, sees the 3 and gives none.
    if (count < least || (at < text.size() && text[at] >= u'0' && text[at] <= u'9'))
        return std::nullopt;
    return value;
}

} // namespace

std::optional<qint64> orderDay(QStringView text) {
    const QStringView t = text.trimmed();
    qsizetype at = 0;
    const std::optional<int> day = digits(t, at, 1, 2);
    if (!day || at >= t.size())
        return std::nullopt;
    const QChar separator = t[at];
    if (separator != u'-' && separator != u'/' && separator != u'.')
        return std::nullopt;
    ++at;
    const std::optional<int> month = digits(t, at, 1, 2);
    if (!month || at >= t.size() || t[at] != separator)
        return std::nullopt;
    ++at;
    const qsizetype yearStart = at;
    std::optional<int> year = digits(t, at, 2, 4);
    // Characters after the year fail the text, and so does a three-digit year such as "05-03-004".
    if (!year || at != t.size() || at - yearStart == 3)
        return std::nullopt;
    // For example, "05-03-04" has year 4 in two digits and becomes 2004, while "05-03-99" becomes
    // 1999.
    if (at - yearStart == 2)
        *year += *year < 70 ? 2000 : 1900;
    const QDate date(*year, *month, *day);
    if (!date.isValid())
        return std::nullopt;
    return date.toJulianDay();
}

} // namespace velmora::history
