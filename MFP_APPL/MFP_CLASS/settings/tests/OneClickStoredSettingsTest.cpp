// The one-click settings' own preferences read as outside input: recent
// names, the mailer list and the notices' switches.

#include "OneClickStoredSettings.h"

#include <QVariantMap>

#include <gtest/gtest.h>

namespace {

using namespace OneClickStoredSettings;

// Builds the stored form, an outer list with one entry for each of 13 kinds. The entry can be any
// value, so the same helper also makes malformed input.
QVariantList thirteen(const QVariant& each)
{
    QVariantList lists;
    for (int i = 0; i < 13; ++i)
        lists.append(each);
    return lists;
}

// Whatever is stored, the reader returns 13 lists, each with at least the name IMG, so callers can
// index by kind and take a first name. A missing preference is not reported as dropped, but a
// present one of the wrong shape is, even when its 13 lists are merely empty.
TEST(OneClickStoredSettings, FileNamesOfTheWrongShapeReadAsIMG)
{
    struct Row {
        const char* name;
        QVariant stored;
        bool dropped;
    };
    const Row rows[] = {
        {"missing", QVariant(), false},
        {"notAList", QStringLiteral("IMG"), true},
        {"twelveLists", QVariantList(thirteen(QVariantList {}).mid(1)), true},
        {"emptyLists", thirteen(QVariantList {}), true},
        {"listsOfNumbers", thirteen(QVariantList {1, 2}), true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Set to false for each row, so a true value can only come from this call.
        bool dropped = false;
        const QList<QStringList> names = fileNames(row.stored, &dropped);
        ASSERT_EQ(names.size(), 13);
        for (const QStringList& kind : names)
            EXPECT_EQ(kind, QStringList {QStringLiteral("IMG")});
        EXPECT_EQ(dropped, row.dropped);
    }
}

TEST(OneClickStoredSettings, FileNamesKeepOnlyTenPlainNames)
{
    // Of these names only Contract and Report survive: the others hold a separator or colon, start
    // with a full stop, are empty or repeat an earlier one.
    QVariantList kind0;
    for (const char* name : {"Contract", "../escape", "a/b", ".hidden", "c:d", "", "Contract", "Report"})
        kind0.append(QString::fromUtf8(name));
    // The longest accepted name has 64 characters, and the next line is one over. After three
    // accepted names, more0 to more6 fill the list to ten and the remaining five are dropped.
    kind0.append(QString(64, QLatin1Char('n')));
    kind0.append(QString(65, QLatin1Char('x')));
    for (int i = 0; i < 12; ++i)
        kind0.append(QStringLiteral("more%1").arg(i));
    QVariantList stored = thirteen(QVariantList {QStringLiteral("IMG")});
    stored[0] = kind0;
    bool dropped = false;
    const QList<QStringList> names = fileNames(stored, &dropped);
    EXPECT_TRUE(dropped);
    ASSERT_EQ(names[0].size(), 10);
    EXPECT_EQ(names[0].mid(0, 3), (QStringList {QStringLiteral("Contract"), QStringLiteral("Report"), QString(64, QLatin1Char('n'))}));
    for (const QString& name : names[0])
        EXPECT_FALSE(name.contains(QLatin1Char('/')) || name.startsWith(QLatin1Char('.')) || name.size() > 64);
    EXPECT_EQ(fileNames(fileNamesValue(names)), names) << "what is written reads back";
}

// One bad entry empties the whole list: relativePath and entryNotADictionary begin with a good
// entry and still give size 0. This differs from the file names, where bad ones are dropped
// singly.
TEST(OneClickStoredSettings, MailerListOfTheWrongShapeIsEmpty)
{
    const QVariantMap good {{QStringLiteral("path"), QStringLiteral("/usr/share/applications/mail.desktop")},
                            {QStringLiteral("deletable"), true}};
    struct Row {
        const char* name;
        QVariant stored;
        qsizetype size;
    };
    const Row rows[] = {
        {"missing", QVariant(), 0},
        {"aString", QStringLiteral("/usr/bin/mail"), 0},
        {"oneGoodEntry", QVariantList {good}, 1},
        {"relativePath", QVariantList {good, QVariantMap {{QStringLiteral("path"), QStringLiteral("bin/mail")}}}, 0},
        {"pathNotAString", QVariantList {QVariantMap {{QStringLiteral("path"), 5}}}, 0},
        {"entryNotADictionary", QVariantList {good, QStringLiteral("/usr/bin/mail")}, 0},
        {"flagNotANumber", QVariantList {QVariantMap {{QStringLiteral("path"), QStringLiteral("/a")},
                                                      {QStringLiteral("deletable"), QStringLiteral("yes")}}}, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(mailers(row.stored).size(), row.size);
    }
    // Both values of the flag are used, so a writer or reader that lost it would fail.
    const QList<Mailer> list {{QStringLiteral("/opt/mail/run"), false}, {QStringLiteral("/a/b.desktop"), true}};
    EXPECT_EQ(mailers(mailersValue(list)), list);
}

TEST(OneClickStoredSettings, ApplicationMailersReplaceTheSameFileAtTheirPositionElseAreInserted)
{
    const QList<Mailer> stored {{QStringLiteral("/home/u/.local/share/applications/mailer.desktop"), true},
                                {QStringLiteral("/usr/share/applications/other.desktop"), true}};
    // The first path matches the stored mailer.desktop by file name although the folders differ.
    // It takes over position 0 and clears the deletable flag. The other two match nothing and go
    // in at positions 1 and 2, which moves other.desktop to 3.
    const QList<Mailer> merged = mergeMailers(stored, {QStringLiteral("/usr/share/applications/mailer.desktop"),
                                                       QStringLiteral("/usr/share/applications/third.desktop"),
                                                       QStringLiteral("/usr/share/applications/fourth.desktop")});
    const QList<Mailer> expected {{QStringLiteral("/usr/share/applications/mailer.desktop"), false},
                                  {QStringLiteral("/usr/share/applications/third.desktop"), false},
                                  {QStringLiteral("/usr/share/applications/fourth.desktop"), false},
                                  {QStringLiteral("/usr/share/applications/other.desktop"), true}};
    EXPECT_EQ(merged, expected);
    EXPECT_TRUE(mergeMailers({}, {}).isEmpty());
}

// Non-zero numbers and true switch a notice off. The string "1" does not count although QVariant
// could convert it, so the stored type has to be checked before the value.
TEST(OneClickStoredSettings, DontShowSwitchesAreNumbers)
{
    EXPECT_TRUE(dontShow(1));
    EXPECT_TRUE(dontShow(qint64(2)));
    EXPECT_TRUE(dontShow(true));
    EXPECT_FALSE(dontShow(0));
    EXPECT_FALSE(dontShow(QVariant()));
    EXPECT_FALSE(dontShow(QStringLiteral("1")));
    EXPECT_FALSE(dontShow(QVariantList {1}));
}

} // namespace
