#include "history/OrderDate.h"

#include <QDate>
#include <QStringView>

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using velmora::history::orderDay;

struct DateCase {
    std::string name;
    const char16_t* text;
    std::optional<QDate> day; // none: the text names no day
};

void PrintTo(const DateCase& c, std::ostream* os) {
    *os << c.name;
}

class OrderDate : public ::testing::TestWithParam<DateCase> {};

TEST_P(OrderDate, readsTheDayTheTextNames) {
    const DateCase& c = GetParam();
    const std::optional<qint64> day = orderDay(QStringView(c.text));
    if (!c.day) {
        EXPECT_FALSE(day.has_value()) << "read as " << QDate::fromJulianDay(*day).toString().toStdString();
        return;
    }
    ASSERT_TRUE(day.has_value());
    EXPECT_EQ(QDate::fromJulianDay(*day), *c.day);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, OrderDate,
    ::testing::Values(
        // As the order pad writes them: dd-mm-yy.
        DateCase{"asWritten", u"05-03-04", QDate(2004, 3, 5)},
        DateCase{"endOfYear", u"28-12-24", QDate(2024, 12, 28)},
        DateCase{"startOfYear", u"03-01-25", QDate(2025, 1, 3)},
        // The century: 00 to 69 in the 2000s, 70 to 99 in the 1900s.
        DateCase{"year00", u"01-01-00", QDate(2000, 1, 1)},
        DateCase{"year69", u"31-12-69", QDate(2069, 12, 31)},
        DateCase{"year70", u"01-01-70", QDate(1970, 1, 1)},
        DateCase{"year99", u"15-06-99", QDate(1999, 6, 15)},
        // Typed by hand into the order pad's date box.
        DateCase{"blanksAround", u"  01-02-25 ", QDate(2025, 2, 1)},
        DateCase{"oneDigitDayAndMonth", u"5-3-04", QDate(2004, 3, 5)},
        DateCase{"fourDigitYear", u"05-03-2004", QDate(2004, 3, 5)},
        DateCase{"slashes", u"05/03/04", QDate(2004, 3, 5)}, DateCase{"dots", u"05.03.04", QDate(2004, 3, 5)},
        DateCase{"leapDay", u"29-02-24", QDate(2024, 2, 29)},
        // No day.
        DateCase{"empty", u"", std::nullopt}, DateCase{"blank", u" ", std::nullopt},
        DateCase{"noSuchDay", u"31-02-04", std::nullopt}, DateCase{"noLeapDay", u"29-02-23", std::nullopt},
        DateCase{"dayZero", u"00-01-04", std::nullopt}, DateCase{"month13", u"05-13-04", std::nullopt},
        DateCase{"noYear", u"05-03", std::nullopt}, DateCase{"textAfter", u"05-03-04x", std::nullopt},
        DateCase{"mixedSeparators", u"05-03/04", std::nullopt},
        DateCase{"threeDigitDay", u"123-01-04", std::nullopt},
        DateCase{"threeDigitYear", u"05-03-004", std::nullopt},
        DateCase{"yearFirst", u"2004-03-05", std::nullopt}, DateCase{"words", u"אתמול", std::nullopt}),
    [](const ::testing::TestParamInfo<DateCase>& p) { return p.param.name; });

} // namespace
