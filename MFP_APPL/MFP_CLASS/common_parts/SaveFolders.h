#pragma once

// The folders saving starts from: the automatic-save folder ("Tessaro" in the
// user's pictures folder unless the user chose another), today's folder in it
// ("Save_" and the date) and the pictures folder itself. Each call makes sure
// the folder exists and keeps its record in gMFPGlobal. Main thread only.

#include "MacTypes.h"

#include <QString>

namespace SaveFolders {

// Makes sure the automatic-save folder exists (and today's folder in it when
// asked); shows the write-error alert and answers false on failure.
bool resolveTessaroDir(bool makeTodayDir);
// `path` when something exists there, else the automatic-save folder; empty
// after a failure.
QString resolveSaveDirPath(const QString& path);
// The automatic-save folder as stored, made anew in the pictures folder when
// it is gone; today's folder too when asked. kNoErr or the failure's status.
StatusCode checkAutoSaveDir(bool makeTodayDir);
// "Tessaro" in the pictures folder, which also becomes every last save folder.
StatusCode makeDefaultAutoSaveDir();
StatusCode makeTodaySaveDir();

} // namespace SaveFolders
