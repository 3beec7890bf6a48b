#pragma once

// The co-application launcher: which applications the current model works
// with, and starting them. The core makes one object at start, once the
// model database is open, and deletes it at quit. It opens the electronic
// manual, hands files to the co-applications and to the mail application.
// Programs start through ProcessLauncher, as argument vectors. Main thread
// only.

#include "MacTypes.h"

#include <QHash>
#include <QString>
#include <QStringList>

class ModelDescription;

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
    // could not start.
    int mLaunchQrvWithManual(const QString& appPath, const QString& manual, const QString& anchorName);

    // The co-applications by code (1 photo print, 2 disc print, 3 retouch,
    // 4 OCR, 8 PDF editing): whether the model works with one, whether it
    // is installed, and the name it is installed under. None is known until
    // one is registered.
    struct CoApplication {
        bool enabled = false;
        bool installed = false;
        QString installName;
        // What starts it: a desktop entry file (its Exec= line is used) or a
        // program; the files to open follow as arguments.
        QString launchPath;
    };
    void setCoApplication(int code, const CoApplication& application);
    bool enableAppl(int code) const { return applications.value(code).enabled; }
    bool existAppl(int code) const { return applications.value(code).installed; }
    QString getLaunchAppl_Code2InstallName(int code) const { return applications.value(code).installName; }

    // What a target application of one-click and push-scan actions is,
    // by its creator code: whether it is known and can be used, and the
    // file types it opens (MIME type names, at most three).
    struct ApplInformation {
        bool valid = false;
        QStringList supportedFileTypes;
    };
    void setApplInfo(FourCharCode creator, const ApplInformation& information);
    // False for an application not known.
    bool getApplInfoByCreator(FourCharCode creator, ApplInformation* information) const;

    // Opens `files` with the co-application of `code`, all in one request.
    // 0 when it started; -43 when it is not installed or has nothing to start,
    // -1 when it could not start.
    int sendOpenDocument(int code, const QStringList& files) const;

    // Hands `files` to a mail application as attachments of a new message.
    // Without a mailer the desktop's default one gets them through
    // "xdg-email --attach <file> ..."; a mailer is a desktop entry file or a
    // program, given a mailto: URL with one attach= file URL per file. 0 when
    // it started, -1 when it could not start.
    static int sendMail(const QString& mailer, const QStringList& files);
    // The arguments of xdg-email for `files` (absolute paths, one word each).
    static QStringList mailArguments(const QStringList& files);
    // The mailto: URL carrying `files` as attach= file URLs.
    static QString mailtoWithAttachments(const QStringList& files);

    // The argument vector of a desktop entry's Exec= value with `files`
    // (local paths) put in for %f/%F (paths) and %u/%U (file URLs); the
    // other field codes are dropped, quoted words kept whole. When the line
    // names no file field, the files follow at the end. Empty for a line
    // that does not parse.
    static QStringList execArguments(const QString& exec, const QStringList& files);

    // Starts `launchPath` (a desktop entry file or a program) with `files`,
    // or with the one URL `url` when it is not empty. 0 when it started; -43
    // when there is nothing to start, -1 when it could not start.
    static int startWith(const QString& launchPath, const QStringList& files, const QString& url = {});

private:
    ModelDescription* modelDescription = nullptr;
    QHash<FourCharCode, ApplInformation> applInfos;
    QHash<int, CoApplication> applications;
};
