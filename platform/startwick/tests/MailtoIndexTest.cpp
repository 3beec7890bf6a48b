// Finding the mailto: handlers through the mime index an applications
// folder carries: which entries the index lets through, entries it does not
// know yet, a stale or damaged index, and ids hidden by the user's folder.

#include "MailtoEntries.h"

#include "TempHome.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cctype>
#include <vector>

namespace {

constexpr const char kMailtoBody[] = "[Desktop Entry]\nType=Application\nName=M\nExec=m %u\n"
                                     "MimeType=x-scheme-handler/mailto;\n";
// This body differs from the one above in what matters to the search: its MimeType names no
// mailto: handler.
constexpr const char kOtherBody[] = "[Desktop Entry]\nType=Application\nName=O\nExec=o %f\nMimeType=text/plain;\n";

// mailto selects which of the two bodies is written. newerThanIndex dates the file 60 seconds
// after the index instead of 60 seconds before it.
struct IndexEntry {
    const char* name;
    bool mailto;
    bool newerThanIndex;
};

// found lists bare file names in the expected order; the test turns them into full paths below the
// system folder.
struct IndexCase {
    const char* what;
    const char* index;   // nullptr: the folder has none
    std::vector<IndexEntry> entries;
    QStringList found;
};

// Taking the parameter through WithParamInterface lets the class keep TempHome as its fixture
// base. The derived fixture further down uses it without a parameter, which works as long as
// GetParam() is not called there.
class MailtoIndex : public TempHome, public testing::WithParamInterface<IndexCase> {
protected:
    void SetUp() override
    {
        TempHome::SetUp();
        setEnv("XDG_DATA_HOME", path(QStringLiteral("user")));
        setEnv("XDG_DATA_DIRS", path(QStringLiteral("system")));
    }
    QString entryPath(const char* folder, const QString& name)
    {
        return path(QLatin1String(folder) + QStringLiteral("/applications/") + name);
    }
    // The time is set after the content, since writing would change it again. ReadWrite opens the
    // file without truncating it, where WriteOnly alone would empty it. A failed ASSERT leaves
    // only this helper, and the calling test goes on.
    void writeEntry(const char* folder, const QString& name, const char* body, const QDateTime& time)
    {
        const QString file = entryPath(folder, name);
        writeTestFile(file, body);
        QFile touched(file);
        ASSERT_TRUE(touched.open(QIODevice::ReadWrite));
        ASSERT_TRUE(touched.setFileTime(time, QFileDevice::FileModificationTime));
    }
};

TEST_P(MailtoIndex, ListsWhatTheIndexAndNewerEntriesAllow)
{
    const IndexCase& c = GetParam();
    // An index dated an hour back leaves room for entries on both sides of it, all still in the
    // past. Creating the files now also makes the folder itself newer than its index.
    const QDateTime indexTime = QDateTime::currentDateTimeUtc().addSecs(-3600);
    for (const IndexEntry& e : c.entries)
        writeEntry("system", QLatin1String(e.name), e.mailto ? kMailtoBody : kOtherBody,
                   indexTime.addSecs(e.newerThanIndex ? 60 : -60));
    // A null index means that no cache file is written, which is not the same as a cache file
    // without its group.
    if (c.index) {
        const QString index = entryPath("system", QStringLiteral("mimeinfo.cache"));
        writeTestFile(index, c.index);
        QFile touched(index);
        ASSERT_TRUE(touched.open(QIODevice::ReadWrite));
        ASSERT_TRUE(touched.setFileTime(indexTime, QFileDevice::FileModificationTime));
    }
    QStringList expected;
    for (const QString& name : c.found)
        expected.append(entryPath("system", name));
    // Order counts in this comparison. In the first row b.desktop is written before a.desktop, yet
    // a.desktop has to come first.
    EXPECT_EQ(mailtoEntryFiles(), expected);
}

// The index narrows down which files are read, but the entry decides: c.desktop in the fourth row
// is named and still dropped because its own MimeType no longer fits. In the sixth row the missing
// group header makes the whole index void, so a.desktop is found although only b.desktop is named.
const IndexCase kIndexCases[] = {
    {"no index: every entry is read", nullptr, {{"b.desktop", true, false}, {"a.desktop", true, false}, {"c.desktop", false, false}},
     {"a.desktop", "b.desktop"}},
    {"only what the index names", "[MIME Cache]\ntext/plain=c.desktop;\nx-scheme-handler/mailto=b.desktop;\n",
     {{"a.desktop", true, false}, {"b.desktop", true, false}, {"c.desktop", false, false}}, {"b.desktop"}},
    {"an entry newer than the index is read too", "[MIME Cache]\nx-scheme-handler/mailto=b.desktop;\n",
     {{"a.desktop", true, true}, {"b.desktop", true, false}}, {"a.desktop", "b.desktop"}},
    {"a named entry that no longer handles mailto", "[MIME Cache]\nx-scheme-handler/mailto=b.desktop;c.desktop;\n",
     {{"b.desktop", true, false}, {"c.desktop", false, false}}, {"b.desktop"}},
    {"a named entry that is gone", "[MIME Cache]\nx-scheme-handler/mailto=gone.desktop;b.desktop;\n",
     {{"b.desktop", true, false}}, {"b.desktop"}},
    {"no index group: read as without one", "x-scheme-handler/mailto=b.desktop;\n",
     {{"a.desktop", true, false}, {"b.desktop", true, false}}, {"a.desktop", "b.desktop"}},
    {"names with a folder are not ours", "[MIME Cache]\nx-scheme-handler/mailto=../x.desktop;b.desktop;\n",
     {{"b.desktop", true, false}}, {"b.desktop"}},
};

// GoogleTest accepts only letters, digits and underscores in these names and requires them to be
// unique. Other characters become underscores, so "a named entry that is gone" turns into
// a_named_entry_that_is_gone, and two texts that differ only in punctuation would clash.
INSTANTIATE_TEST_SUITE_P(Folders, MailtoIndex, testing::ValuesIn(kIndexCases),
                         [](const testing::TestParamInfo<IndexCase>& info) {
                             std::string name;
                             // The cast is needed because std::isalnum is undefined for negative
                             // values, which a plain char can have.
                             for (const char* p = info.param.what; *p; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

class MailtoShadowing : public MailtoIndex { };

TEST_F(MailtoShadowing, TheUsersEntryHidesTheSystemsOfTheSameId)
{
    const QDateTime old = QDateTime::currentDateTimeUtc().addSecs(-3600);
    // The user's copy handles no mailto: the system's of that id does not count.
    writeEntry("user", QStringLiteral("letters.desktop"), kOtherBody, old);
    writeEntry("system", QStringLiteral("letters.desktop"), kMailtoBody, old);
    writeEntry("system", QStringLiteral("post.desktop"), kMailtoBody, old);
    // The system's index names letters.desktop and its entry does handle mailto:, so only the
    // user's file of the same id can keep it out of the result.
    writeTestFile(entryPath("system", QStringLiteral("mimeinfo.cache")),
                  "[MIME Cache]\nx-scheme-handler/mailto=letters.desktop;post.desktop;\n");
    EXPECT_EQ(mailtoEntryFiles(), QStringList {entryPath("system", QStringLiteral("post.desktop"))});
}

TEST_F(MailtoShadowing, ACurrentIndexIsTakenAtItsWord)
{
    const QDateTime old = QDateTime::currentDateTimeUtc().addSecs(-3600);
    writeEntry("system", QStringLiteral("named.desktop"), kMailtoBody, old);
    // This entry would qualify by its content, but it is older than the index and not named there,
    // so it is not found. In the table above, an unnamed entry newer than its index is.
    writeEntry("system", QStringLiteral("unnamed.desktop"), kMailtoBody, old);
    // Written last, the index is newer than every change of its folder.
    writeTestFile(entryPath("system", QStringLiteral("mimeinfo.cache")),
                  "[MIME Cache]\nx-scheme-handler/mailto=named.desktop;\n");
    EXPECT_EQ(mailtoEntryFiles(), QStringList {entryPath("system", QStringLiteral("named.desktop"))});
}

// A folder whose index is current is not listed for its own search, yet its
// ids still hide those of the folders after it; a name the index gives that
// is no entry file (a folder, a hidden file) counts for nothing.
TEST_F(MailtoShadowing, AFolderTakenFromItsIndexStillHidesTheIdsAfterIt)
{
    const QDateTime old = QDateTime::currentDateTimeUtc().addSecs(-3600);
    writeEntry("user", QStringLiteral("letters.desktop"), kOtherBody, old);
    writeEntry("user", QStringLiteral(".hidden.desktop"), kMailtoBody, old);
    // A directory with an entry's name is created here, so that a check of the name alone would
    // wrongly accept it.
    ASSERT_TRUE(QDir().mkpath(entryPath("user", QStringLiteral("folder.desktop"))));
    writeEntry("system", QStringLiteral("letters.desktop"), kMailtoBody, old);
    writeEntry("system", QStringLiteral("post.desktop"), kMailtoBody, old);
    // The index has to be written after the files and the directory; an earlier one would be older
    // than its folder and no longer count as current.
    writeTestFile(entryPath("user", QStringLiteral("mimeinfo.cache")),
                  "[MIME Cache]\ntext/plain=letters.desktop;\n"
                  "x-scheme-handler/mailto=.hidden.desktop;folder.desktop;\n");
    writeTestFile(entryPath("system", QStringLiteral("mimeinfo.cache")),
                  "[MIME Cache]\nx-scheme-handler/mailto=letters.desktop;post.desktop;\n");
    // Nothing remains from the user folder: letters.desktop handles no mail, and the two names
    // under mailto: are a hidden file and a directory. Its letters.desktop still hides the
    // system's, which leaves post.desktop.
    EXPECT_EQ(mailtoEntryFiles(), QStringList {entryPath("system", QStringLiteral("post.desktop"))});
}

} // namespace
