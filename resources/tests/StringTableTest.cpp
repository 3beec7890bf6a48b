// Every text key the sources use must be in its table, and every text's
// placeholders must be exactly %1 ... %n, so one QString::arg call fills it.

#include "LocalizedString.h"
#include "TestPaths.h"
#include "PropertyList.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

namespace {

QVariantMap tableFile(const QString& name)
{
    QString error;
    const auto value = PropertyList::readFile(QStringLiteral(TESSARO_SOURCE_DIR "/resources/strings/%1.plist").arg(name), &error);
    EXPECT_TRUE(value.has_value()) << error.toStdString();
    return value ? value->toMap() : QVariantMap();
}

struct KeyUse {
    QString key;
    QString table;
    QString file;
};

// Source folders that hold product code; tests may use made-up keys.
QList<KeyUse> keysUsedInSources()
{
    static const QRegularExpression idsLiteral(QStringLiteral(R"re("(IDS_[A-Za-z0-9_]+)")re"));
    static const QRegularExpression tableCall(QStringLiteral(
        R"re(LocalizedString\(\s*(?:QStringLiteral\()?"([^"]+)"\)?\s*,\s*(?:QStringLiteral\()?"([A-Za-z]+)"\)?\s*\))re"));
    QList<KeyUse> uses;
    for (const char* folder : {"MFP_APPL", "platform", "libs", "tools"}) {
        QDirIterator it(QStringLiteral(TESSARO_SOURCE_DIR "/") + QLatin1String(folder),
                        {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (path.contains(QLatin1String("/tests/")))
                continue;
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                continue;
            const QString text = QString::fromUtf8(file.readAll());
            for (auto match = idsLiteral.globalMatch(text); match.hasNext();)
                uses.append({match.next().captured(1), QStringLiteral("Localizable"), path});
            for (auto match = tableCall.globalMatch(text); match.hasNext();) {
                const auto found = match.next();
                if (found.captured(2) != QLatin1String("Localizable"))
                    uses.append({found.captured(1), found.captured(2), path});
            }
        }
    }
    return uses;
}

TEST(StringTables, EveryKeyUsedInTheSourcesHasAText)
{
    QHash<QString, QVariantMap> tables;
    for (const KeyUse& use : keysUsedInSources()) {
        if (!tables.contains(use.table))
            tables.insert(use.table, tableFile(use.table));
        EXPECT_TRUE(tables.value(use.table).contains(use.key))
            << use.key.toStdString() << " (table " << use.table.toStdString() << ") used in " << use.file.toStdString();
    }
}

// The reader keeps the last of two entries with one key, so a second entry
// silently replaces a text another part of the program relies on.
TEST(StringTables, NoKeyIsDefinedTwice)
{
    static const QRegularExpression keyElement(QStringLiteral(R"(<key>([^<]*)</key>)"));
    for (const QString& name : {QStringLiteral("Localizable"), QStringLiteral("GUI")}) {
        QFile file(QStringLiteral(TESSARO_SOURCE_DIR "/resources/strings/%1.plist").arg(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        const QString text = QString::fromUtf8(file.readAll());
        QSet<QString> seen;
        for (auto match = keyElement.globalMatch(text); match.hasNext();) {
            const QString key = match.next().captured(1);
            EXPECT_FALSE(seen.contains(key)) << key.toStdString() << " appears twice in " << name.toStdString();
            seen.insert(key);
        }
    }
}

TEST(StringTables, PlaceholdersAreNumberedFromOneWithoutGaps)
{
    static const QRegularExpression numbered(QStringLiteral(R"(%(\d+))"));
    static const QRegularExpression foreign(QStringLiteral(R"(%(@|l?[dsuif]|ld|lu))"));
    for (const QString& name : {QStringLiteral("Localizable"), QStringLiteral("GUI")}) {
        const QVariantMap table = tableFile(name);
        for (auto it = table.cbegin(); it != table.cend(); ++it) {
            const QString text = it.value().toString();
            EXPECT_FALSE(foreign.match(text).hasMatch()) << it.key().toStdString() << ": " << text.toStdString();
            QSet<int> seen;
            for (auto match = numbered.globalMatch(text); match.hasNext();)
                seen.insert(match.next().captured(1).toInt());
            for (int n = 1; n <= seen.size(); ++n)
                EXPECT_TRUE(seen.contains(n)) << it.key().toStdString() << " lacks %" << n << ": " << text.toStdString();
        }
    }
}

TEST(StringTables, CompiledTablesAnswerLookups)
{
    EXPECT_EQ(LocalizedString(QStringLiteral("MyBox"), QStringLiteral("GUI")), QStringLiteral("My Box"));
    EXPECT_TRUE(HasLocalizedString(QStringLiteral("Save_")));
    EXPECT_EQ(LocalizedString(QStringLiteral("IDS_NO_SUCH_KEY_FOR_TEST")), QStringLiteral("IDS_NO_SUCH_KEY_FOR_TEST"));
}

} // namespace
