#pragma once

// The co-application launcher: which applications the current model works
// with, and starting them. The core makes one object at start, once the
// model database is open, and deletes it at quit. So far it opens the
// electronic manual; the other applications come later. Main thread only.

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

private:
    ModelDescription* modelDescription = nullptr;
    QHash<FourCharCode, ApplInformation> applInfos;
    QHash<int, CoApplication> applications;
};
