// Every text key the sources use must be in its table, and every text's
// placeholders must be exactly %1 ... %n, so one QString::arg call fills it.
// A text filled where it is looked up gets as many arguments as it has
// placeholders, and every picture the sources name by a fixed name exists.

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
    const auto value = PropertyList::readFile(tessaroSourcePath("/resources/strings/%1.plist").arg(name), &error);
    EXPECT_TRUE(value.has_value()) << error.toStdString();
    return value ? value->toMap() : QVariantMap();
}

struct KeyUse {
    QString key;
    QString table;
    QString file;
};

struct SourceFile {
    QString path;
    QString text;
};

// Source files that hold product code; tests may use made-up keys.
const QList<SourceFile>& productSources()
{
    static const QList<SourceFile> files = [] {
        QList<SourceFile> found;
        for (const char* folder : {"MFP_APPL", "platform", "libs", "tools"}) {
            QDirIterator it(tessaroSourcePath("/") + QLatin1String(folder),
                            {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString path = it.next();
                if (path.contains(QLatin1String("/tests/")) || path.contains(QLatin1String("/fuzz/")))
                    continue;
                QFile file(path);
                if (file.open(QIODevice::ReadOnly))
                    found.append({path, QString::fromUtf8(file.readAll())});
            }
        }
        return found;
    }();
    return files;
}

QList<KeyUse> keysUsedInSources()
{
    static const QRegularExpression idsLiteral(QStringLiteral(R"re("(IDS_[A-Za-z0-9_]+)")re"));
    static const QRegularExpression tableCall(QStringLiteral(
        R"re(LocalizedString\(\s*(?:QStringLiteral\()?"([^"]+)"\)?\s*,\s*(?:QStringLiteral\()?"([A-Za-z]+)"\)?\s*\))re"));
    QList<KeyUse> uses;
    for (const SourceFile& source : productSources()) {
        for (auto match = idsLiteral.globalMatch(source.text); match.hasNext();)
            uses.append({match.next().captured(1), QStringLiteral("Localizable"), source.path});
        for (auto match = tableCall.globalMatch(source.text); match.hasNext();) {
            const auto found = match.next();
            if (found.captured(2) != QLatin1String("Localizable"))
                uses.append({found.captured(1), found.captured(2), source.path});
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
        QFile file(tessaroSourcePath("/resources/strings/%1.plist").arg(name));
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

// The arguments of the .arg calls chained to `text` from `from` on, right
// after the call that looks the text up.
int chainedArguments(const QString& text, qsizetype from)
{
    static const QRegularExpression argCall(QStringLiteral(R"(\G\s*\.arg\()"));
    static const QRegularExpression number(QStringLiteral(R"(^\s*-?\d+\s*$)"));
    int count = 0;
    for (auto call = argCall.match(text, from); call.hasMatch(); call = argCall.match(text, from)) {
        QStringList arguments {QString()};
        int depth = 0;
        qsizetype at = call.capturedEnd();
        for (; at < text.size(); ++at) {
            const QChar c = text.at(at);
            if (c == QLatin1Char(')') && depth == 0)
                break;
            if (c == QLatin1Char('(') || c == QLatin1Char('{'))
                ++depth;
            else if (c == QLatin1Char(')') || c == QLatin1Char('}'))
                --depth;
            if (c == QLatin1Char(',') && depth == 0)
                arguments.append(QString());
            else
                arguments.last().append(c);
        }
        // arg(number, fieldWidth, ...) fills one placeholder.
        count += arguments.size() >= 2 && number.match(arguments.at(1)).hasMatch() ? 1 : int(arguments.size());
        from = at + 1;
    }
    return count;
}

// Qt warns, and leaves a placeholder or drops an argument, when a text gets
// more or fewer arguments than it has placeholders.
TEST(StringTables, TextsFilledWhereTheyAreLookedUpGetOneArgumentPerPlaceholder)
{
    // LocalizedString("IDS_..."), or a file's own helper (text("IDS_...") or
    // one named for its file, savePdfText("IDS_...")), with or without the
    // literal wrapped, directly followed by .arg.
    static const QRegularExpression filledKey(QStringLiteral(
        R"re(\b(?:LocalizedString|text|[a-z]\w*Text)\(\s*(?:(?:QStringLiteral|QLatin1String|QString::fromLatin1)\(\s*"(IDS_[A-Za-z0-9_]+)"\s*\)|"(IDS_[A-Za-z0-9_]+)")\s*\)(?=\s*\.arg\())re"));
    static const QRegularExpression numbered(QStringLiteral(R"(%(\d+))"));
    const QVariantMap table = tableFile(QStringLiteral("Localizable"));
    int checked = 0;
    for (const SourceFile& source : productSources()) {
        for (auto match = filledKey.globalMatch(source.text); match.hasNext();) {
            const auto found = match.next();
            const QString key = found.hasCaptured(1) ? found.captured(1) : found.captured(2);
            QSet<int> placeholders;
            for (auto n = numbered.globalMatch(table.value(key).toString()); n.hasNext();)
                placeholders.insert(n.next().captured(1).toInt());
            const int line = int(source.text.left(found.capturedStart()).count(QLatin1Char('\n'))) + 1;
            EXPECT_EQ(chainedArguments(source.text, found.capturedEnd()), placeholders.size())
                << key.toStdString() << " in " << source.path.toStdString() << ":" << line;
            ++checked;
        }
    }
    EXPECT_GT(checked, 0) << "the sources fill texts where they look them up";
}

// A picture is looked up by the name the interface gives it ("picFrame_8.tif");
// the resources hold it as a PNG or SVG of that name without ".tif".
TEST(ImageResources, EveryPictureTheSourcesNameExists)
{
    static const QRegularExpression tiffName(QStringLiteral(R"re("([A-Za-z0-9_-]+)\.tiff?")re"));
    static const QRegularExpression namedCall(QStringLiteral(
        R"re(imageNamed\(\s*(?:QStringLiteral|QLatin1String|QString::fromLatin1)\("([A-Za-z0-9_-]+)"\)\s*\))re"));
    const QDir images(tessaroSourcePath("/resources/images"));
    int checked = 0;
    for (const SourceFile& source : productSources()) {
        for (const QRegularExpression* pattern : {&tiffName, &namedCall}) {
            for (auto match = pattern->globalMatch(source.text); match.hasNext();) {
                const QString name = match.next().captured(1);
                // A one-letter name is a file-name example, not a picture.
                if (name.size() < 2)
                    continue;
                EXPECT_TRUE(images.exists(name + QStringLiteral(".png")) || images.exists(name + QStringLiteral(".svg")))
                    << name.toStdString() << " named in " << source.path.toStdString();
                ++checked;
            }
        }
    }
    EXPECT_GT(checked, 0) << "the sources name pictures";
}

// The texts are written in one spelling: a window saying "Colour" beside one
// saying "Color" reads as two programs.
TEST(StringTables, EachWordIsSpelledOneWayInEveryText)
{
    struct Row {
        const char* kept;
        const char* refused;
    } rows[] = {
        {"colour", "color"},
        {"grey", "gray"},
    };
    for (const QString& name : {QStringLiteral("Localizable"), QStringLiteral("GUI")}) {
        const QVariantMap table = tableFile(name);
        for (const Row& row : rows) {
            const QRegularExpression refused(QStringLiteral("\\b%1").arg(QLatin1String(row.refused)),
                QRegularExpression::CaseInsensitiveOption);
            for (auto it = table.cbegin(); it != table.cend(); ++it) {
                EXPECT_FALSE(refused.match(it.value().toString()).hasMatch())
                    << it.key().toStdString() << " writes " << row.refused << " where the texts write " << row.kept
                    << ": " << it.value().toString().toStdString();
            }
        }
    }
}

// Counts shown to the user read in the singular for one.
TEST(StringTables, ACountOfOneReadsInTheSingular)
{
    struct Row {
        const char* key;
        qint64 count;
        const char* text;
    } rows[] = {
        {"IDS_SUB_MSG_32", 1, ": 1 picture"},
        {"IDS_SUB_MSG_32", 0, ": 0 pictures"},
        {"IDS_SUB_MSG_32", 2, ": 2 pictures"},
        {"IDS_CATEGORY_MSG_15", 1, "1 picture"},
        {"IDS_CATEGORY_MSG_32", 1, "1 picture was classified."},
        {"IDS_CATEGORY_MSG_32", 3, "3 pictures were classified."},
        {"IDS_PLATENRY_PROGRESS_PAGES", 1, "Scanning… 1 page so far"},
        {"IDS_PLATENRY_PROGRESS_PAGES", 2, "Scanning… 2 pages so far"},
        {"IDS_START_KEEP_PAGES", 1,
         "1 scanned page of a job that did not end was found. Keep it, to see and save it in the document scan view, "
         "or discard it?"},
        {"IDS_START_KEEP_PAGES", 6,
         "6 scanned pages of a job that did not end were found. Keep them, to see and save them in the document scan "
         "view, or discard them?"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(LocalizedCount(QLatin1String(row.key), row.count), QString::fromUtf8(row.text)) << row.key << " " << row.count;
}

TEST(StringTables, CompiledTablesAnswerLookups)
{
    EXPECT_EQ(LocalizedString(QStringLiteral("MyBox"), QStringLiteral("GUI")), QStringLiteral("My Box"));
    EXPECT_TRUE(HasLocalizedString(QStringLiteral("Save_")));
    EXPECT_EQ(LocalizedString(QStringLiteral("IDS_NO_SUCH_KEY_FOR_TEST")), QStringLiteral("IDS_NO_SUCH_KEY_FOR_TEST"));
}

} // namespace
