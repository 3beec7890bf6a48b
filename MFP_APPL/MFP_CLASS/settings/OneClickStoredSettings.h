#pragma once

// What the one-click settings keep in the preferences besides the printer
// records, read as outside input: the recent file names of each kind
// ("OneclickSaveFileNames"), the user's mail programs ("LaunchMailerList")
// and the don't-show switches of the notices. A value of the wrong shape
// reads as if it were missing; what passes keeps the invariants below.

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace OneClickStoredSettings {

inline constexpr const char* kFileNamesKey = "OneclickSaveFileNames";
inline constexpr const char* kMailerListKey = "LaunchMailerList";
inline constexpr const char* kDefaultFileName = "IMG";

// Thirteen lists, one per one-click kind, each holding one to ten names that
// obey the save-name rule; a list with none left holds "IMG". `dropped`
// (when given) tells whether anything stored was left out.
QList<QStringList> fileNames(const QVariant& stored, bool* dropped = nullptr);
QVariant fileNamesValue(const QList<QStringList>& names);

// The recent save names of the push-scan operations 0 to 3
// ("PushScanSaveFileNames"): four lists under the same rules; a value that
// is not a list of four reads as four lists of "IMG".
inline constexpr const char* kPushScanFileNamesKey = "PushScanSaveFileNames";
inline constexpr int kNumPushScanNameLists = 4;
QList<QStringList> pushScanFileNames(const QVariant& stored, bool* dropped = nullptr);

// One mail program of the user's list. Entries that come from a model's
// application list cannot be deleted.
struct Mailer {
    QString path;       // absolute
    bool deletable = true;
    bool operator==(const Mailer&) const = default;
};
// The stored list; empty when it is not a list of entries with an absolute
// "path", and entries without a flag are deletable.
QList<Mailer> mailers(const QVariant& stored);
QVariant mailersValue(const QList<Mailer>& list);
// The stored list merged with the paths of the kind's own applications, in
// order: each takes the place of the entry at its position when that entry
// has the same file name, else it is inserted there.
QList<Mailer> mergeMailers(QList<Mailer> stored, const QStringList& applicationPaths);

// A don't-show switch: a number, non-zero meaning "do not show"; anything
// else reads as "show".
bool dontShow(const QVariant& stored);

} // namespace OneClickStoredSettings
