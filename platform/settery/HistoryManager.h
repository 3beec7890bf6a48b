#pragma once

// The history of pictures read, mailed and handed to other applications,
// kept in $XDG_DATA_HOME/Tessaro/History.plist as the container itself:
//   type key -> date key -> { file path: entry date }
// except the read type, which has one level more:
//   readHistoryKey -> source key -> date key -> { file path: entry date }
// Date keys are days in historyDateFormat ("yyyy-MM-dd"), so they sort by date
// as plain text; an entry's value is its date and time in
// historyEntryDateFormat, which sorts the same way.
//
// loadHistory re-reads the file. Every change re-reads the file, changes it
// and writes it back at once, under a lock shared with our other instances.
// A file that cannot be read is kept as "History.plist.bad" (StoredPlist);
// entries of the wrong shape are left out when it is read. Time comes from
// Clock. One object per process, made on first use; main thread only.

#include <QLatin1String>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <memory>

class StoredPlist;

inline constexpr QLatin1String readHistoryKey("readHistory");
inline constexpr QLatin1String scanHistoryKey("scanHistory");
inline constexpr QLatin1String memcardHistoryKey("memcardHistory");
inline constexpr QLatin1String mailHistoryKey("mailHistory");
inline constexpr QLatin1String sendAppHistoryKey("sendAppHistory");
inline constexpr QLatin1String deleteHistoryKey("deleteHistory");
inline constexpr QLatin1String historyDateFormat("yyyy-MM-dd");
inline constexpr QLatin1String historyEntryDateFormat("yyyy-MM-dd HH:mm:ss");

class HistoryManager {
public:
    static HistoryManager& historyManager();
    static void setSharedForTest(std::unique_ptr<HistoryManager> manager);

    HistoryManager();
    ~HistoryManager();
    HistoryManager(const HistoryManager&) = delete;
    HistoryManager& operator=(const HistoryManager&) = delete;

    // False when the stored file was found damaged and set aside since the
    // last load (the history is then empty).
    bool loadHistory();
    QVariantMap historyContainer() const { return container; }

    // Display orders: the types, then the sources of the read type.
    QStringList typeOrder() const;
    QStringList sourceOrder() const;

    // Adds `path` under today's date. The read type needs a source; other
    // types ignore it. False for an empty path or type, or a failed write.
    bool addItem(const QString& path, const QString& type, const QString& source);
    // The same with the entry date given as a text in historyEntryDateFormat
    // (an entry's value from the container); the day key is taken from it.
    bool addItem(const QString& path, const QString& type, const QString& source, const QString& customDate);
    bool clearHistory();

private:
    bool add(const QString& path, const QString& type, const QString& source, const QString& entryDate);

    std::unique_ptr<StoredPlist> file;
    QVariantMap container;
};
