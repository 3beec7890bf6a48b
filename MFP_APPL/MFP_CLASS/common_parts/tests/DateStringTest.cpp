// Date labels in the user's locale from the parts given.

#include "mfpUtil.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace {

// QLocale's default is shared by the whole process, so it is saved and put back, or later tests
// would format dates in the wrong locale.
class InLocale : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved = QLocale();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    void TearDown() override { QLocale::setDefault(saved); }
    QLocale saved;
};

} // namespace

struct DateStringCase {
    const char* name;
    const char* year;
    const char* month;
    const char* day;
    const char* expected;
};

class DateString : public InLocale, public ::testing::WithParamInterface<DateStringCase> {};

TEST_P(DateString, PartsGiven)
{
    // A null pointer becomes a null QString, the mark for a part that is not given.
    const auto text = [](const char* part) { return part ? QString::fromLatin1(part) : QString(); };
    EXPECT_EQ(mfp_Util_MakeDateString(text(GetParam().year), text(GetParam().month), text(GetParam().day)),
        QString::fromLatin1(GetParam().expected));
}

// A lone day gives an empty label, while month 3 and day 5 give 3/5. One part that is no number,
// as 20x4, empties the label even though month and day are good.
INSTANTIATE_TEST_SUITE_P(Util, DateString,
    ::testing::Values(DateStringCase { "yearMonthDay", "2024", "3", "5", "3/5/2024" },
        DateStringCase { "yearAndMonthWithoutDay", "2024", "3", nullptr, "March 2024" },
        DateStringCase { "yearAlone", "2024", nullptr, nullptr, "2024" },
        DateStringCase { "monthAndDay", nullptr, "3", "5", "3/5" },
        DateStringCase { "dayAloneIsNothing", nullptr, nullptr, "5", "" },
        DateStringCase { "notANumber", "20x4", "3", "5", "" }),
    [](const auto& info) { return std::string(info.param.name); });
