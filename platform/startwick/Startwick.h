#pragma once

// The co-application launcher: which applications the current model works
// with, and starting them. The core makes one object at start, once the
// model database is open, and deletes it at quit. It opens the electronic
// manual, hands files to the co-applications and to the mail application.
// Programs start through ProcessLauncher, as argument vectors. Main thread
// only.

#include "Handle.h"
#include "LaunchApplInfo.h"
#include "MacTypes.h"
#include "ModelApplication.h"
#include "ObjectTable.h"
#include "ProcessLauncher.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>

#include <array>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <type_traits>

class ModelDescription;
struct DesktopLaunchEntry;

// One mail program of the list the mail dialogs offer. `kind` is the id the
// mail settings keep: stable for a program across runs (derived from its
// desktop-entry file name). `url` is the entry file's path.
struct MailApplEntry {
    std::uint8_t inUse = 0;
    std::uint8_t _pad1[3] = {};
    std::int32_t kind = 0;
    std::uint8_t available = 0;
    std::uint8_t _pad9[7] = {};
    ObjectSlot url;
    std::uint8_t _pad24[8] = {};
};
static_assert(sizeof(MailApplEntry) == 32);
static_assert(offsetof(MailApplEntry, kind) == 4);
static_assert(offsetof(MailApplEntry, available) == 8);
static_assert(offsetof(MailApplEntry, url) == 16);
static_assert(std::is_trivially_copyable_v<MailApplEntry>);

class Startwick {
public:
    Startwick();
    ~Startwick();
    Startwick(const Startwick&) = delete;
    Startwick& operator=(const Startwick&) = delete;

    // Reads what the model database says about the applications of the
    // current printer. False without a model database.
    bool initializeAppInfo(ModelDescription* modelDescription);

    // Opens the manual file `manual` at `anchorName` (none when empty) with
    // the viewer `appPath` (a program started with the file URL as its one
    // argument, never through a shell; "xdg-open" when empty). 0 when the
    // viewer started; -43 when the manual is no file, -1 when the viewer
    // could not start. `ended` hears once whether a viewer showed it: when
    // xdg-open ends, or at once for a named viewer; not when -43.
    int mLaunchQrvWithManual(const QString& appPath, const QString& manual, const QString& anchorName,
                             ProcessLauncher::HelperEnded ended = {});

    // Gathers the mail programs: the list the user left (setNewMailApplH)
    // with its "available" bytes refreshed, then every desktop entry that
    // handles mailto: URLs and the model's installed mail programs not yet
    // in it.
    void updateMailApplInfo(ModelDescription* modelDescription);

    // Copies of the list that a dialog edits before handing it back. A copy
    // belongs to its caller; diaposeMailApplInfo frees it.
    static std::unique_ptr<Handle<MailApplEntry>> createMailApplH();
    static std::unique_ptr<Handle<MailApplEntry>> copyMailApplInfo(const Handle<MailApplEntry>* block);
    static void diaposeMailApplInfo(std::unique_ptr<Handle<MailApplEntry>> copy, bool deleteAliasInfo);
    // Takes `list` over as the current list (its first `numEntries`
    // entries) and stores its programs under kMailApplListKey. False when
    // there is no list or it could not be stored; the current list stays.
    bool setNewMailApplH(std::unique_ptr<Handle<MailApplEntry>> list, std::int32_t numEntries);
    // Appends the program at `applURL` (a desktop entry file or an
    // executable, absolute) to `block`. 0 when appended; -43 when there is no
    // such file, -48 when it is listed already, -50 for anything else.
    static std::int16_t addMailApplInfoByURL(Handle<MailApplEntry>* block, const QUrl& applURL);
    // Removes entry `delOffset`; the later ones move up. 0 when removed, -50
    // for an index outside the list or a locked block.
    static std::int16_t removeMailApplInfoByFS(Handle<MailApplEntry>* block, std::int32_t delOffset,
                                               bool deleteAliasInfo);
    // The preference key of the stored list: an array of absolute paths.
    // Not "LaunchMailerList", which is the one-click mail kind's own list.
    static constexpr const char* kMailApplListKey = "MailApplicationList";
    // The stored paths, outside input: anything but an array of absolute
    // paths gives nothing, and such entries are dropped.
    static QStringList storedMailApplPaths(const QVariant& value);
    Handle<MailApplEntry>* mailApplH() { return &mMailApplH; }
    std::int32_t mailApplEntry() const { return std::int32_t(mMailApplH.size()); }
    // The desktop entry of the enabled list entry `kind`; nullopt for -1 and
    // for kinds not in the list.
    std::optional<DesktopLaunchEntry> mailClientForKind(std::int32_t kind) const;
    // The id a desktop-entry file gets in the list.
    static std::int32_t mailKindForEntryFile(const QString& path);

    // The co-applications by code (1 photo print, 2 disc print, 3 retouch,
    // 4 OCR, 8 PDF editing): whether the model works with one, whether it
    // is installed, and the name it is installed under. They come from the
    // current model's application list, whose entry n is the application of
    // code n, named by its desktop-entry id; one registered here takes the
    // place of the model's.
    struct CoApplication {
        bool enabled = false;
        bool installed = false;
        QString installName;
        // What starts it: a desktop entry file (its Exec= line is used) or a
        // program; the files to open follow as arguments.
        QString launchPath;
        FourCharCode creator = 0;
        // MIME types it opens, at most three.
        QStringList fileTypes;
        // The least colour depth (bits per pixel) of the pictures it takes;
        // 0 for any. A desktop entry says nothing of it, so the model's
        // applications take any.
        std::int32_t bitsPerSample = 0;
    };
    void setCoApplication(int code, const CoApplication& application);
    bool enableAppl(int code) const { return application(code).enabled; }
    bool existAppl(int code) const { return application(code).installed; }
    QString getLaunchAppl_Code2InstallName(int code) const { return application(code).installName; }
    // The registered application of `code`, else the model's.
    CoApplication application(int code) const;
    // Reads a model's nine-entry application list: an entry with a file name
    // is enabled; it is installed when a desktop entry of that id is found,
    // whose name, command line and first three MIME types it then takes.
    void updateApplInfo(const std::array<ModelApplication, 9>& list);

    // Fills `info` for the application of `code`; false when the model
    // names none for it. `enable` and the alias are set only when it is
    // installed; it takes several files when its command line does (%F, %U,
    // or no field code at all).
    bool getLaunchApplInfo(int code, LaunchApplInfo* info) const;
    // The path of the record's alias: the application found when the model
    // was read (a start that fails later is reported by the caller); empty
    // for a record of an application that is not installed.
    static QString resolvedAlias(const LaunchApplInfo& info);
    // The code of the model's application with `creator`; 0 for none.
    std::int32_t getPurposeIDFromCreator(FourCharCode creator) const;
    // Opens `docs` with the application of the record, in one request. 0
    // when it started; -43 when the alias does not resolve or nothing can be
    // started; -1 when it could not start.
    int sendOpenDocumentToSig_ApplInfo(const LaunchApplInfo& info, const QList<QUrl>& docs) const;
    // The photo-print application (code 1): whether `path` is it, and
    // starting it on `docs`. `kind` (4 reprint, 0 album) chooses nothing
    // more here: the application opens the pictures either way. 0 when it
    // started, -43 when it is not installed, -1 when it could not start.
    bool isFelwxAtPath(const QString& path) const;
    int launchFelwx(int kind, const QStringList& docs) const;

    // What a target application of one-click and push-scan actions is,
    // by its creator code: whether it is known and can be used, and the
    // file types it opens (MIME type names, at most three).
    struct ApplInformation {
        bool valid = false;
        QStringList supportedFileTypes;
        // The model enables it (it names a file for the purpose).
        bool enable = false;
        // What starts it: its desktop entry or program; empty when it is not
        // installed.
        QString location;
    };
    void setApplInfo(FourCharCode creator, const ApplInformation& information);
    // False for an application not known.
    bool getApplInfoByCreator(FourCharCode creator, ApplInformation* information) const;

    // Opens `files` with the co-application of `code`, all in one request.
    // 0 when it started; -43 when it is not installed or has nothing to start,
    // -1 when it could not start.
    int sendOpenDocument(int code, const QStringList& files) const;

    // The launch entry of `path`: a desktop entry file itself, or the entry
    // whose Exec runs the program `path` (links resolved). None for anything
    // else.
    static std::optional<DesktopLaunchEntry> launchEntryAt(const QString& path);
    // The argument vector that opens `files` with `entry`: its Exec line with
    // the files for %f/%F and their URLs for %u/%U; a line that takes no file
    // gets them at the end. Empty when the line is malformed.
    static QStringList openArguments(const DesktopLaunchEntry& entry, const QStringList& files);

    // Starts `launchPath` (a desktop entry file, or a program, through its
    // entry when it has one) with `files`. 0 when it started; -43 when there
    // is nothing to start, -1 when it could not start.
    static int startWith(const QString& launchPath, const QStringList& files);

private:
    // Reads the current model's list again when it changed (a printer change).
    void refreshModelApplications() const;
    void readApplications(const std::array<ModelApplication, 9>& list) const;

    ModelDescription* modelDescription = nullptr;
    Handle<MailApplEntry> mMailApplH;
    QHash<FourCharCode, ApplInformation> applInfos;
    QHash<int, CoApplication> applications;
    mutable QHash<int, CoApplication> modelApplications;
    mutable std::array<ModelApplication, 9> modelList {};
    mutable bool modelRead = false;
};
