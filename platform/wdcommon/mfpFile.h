#pragma once

// Folder helpers of the common utilities: today's save sub-folder, named
// from the localised "Save_" and the date as yyyyMMdd on the current Clock.
// The application core names its own dated save folder with the same rule.
// Main thread (the clock's test hook).

#include <QString>

// "Save_20260115" for today.
QString mfp_File_TodaySubDirName();
// `folder` joined with today's sub-folder name; `kind` is not read (the
// callers pass 0). Nothing is made on disk.
QString mfp_File_MakePathTodaySubDir(int kind, const QString& folder);

#include "StatusCode.h"

// Makes today's sub-folder inside `folder` (an existing one is reused) and
// gives its path in `*made`; `*created` says whether this call made it, so a
// caller undoes only its own folder. kNoErr, or the reason it cannot be made.
StatusCode mfp_File_CreateTodaySubDir(const QString& folder, QString* made, bool* created);
