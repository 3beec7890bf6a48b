#pragma once

// One file (or one page) of a save or mail job. The records of one job lie
// back to back in one block (Handle) that the save job holds; all records of
// a job share the kind, the mail fields, the base name, the folder and the
// PDF text settings. Nothing depends on the record's bytes.

#include "Handle.h"
#include "MacTypes.h"
#include "SaveKinds.h"
#include "ScanCodes.h"

#include <QString>
#include <QUrl>

#include <cstdint>
#include <vector>

// A page of a multi-page job.
struct mfpSavePageEntry {
    qint64 picDataIndex = -1; // index of the picture in the job's list
    QUrl fileURL; // the picture's file
};

struct mfpSaveFileParam {
    std::uint8_t isPDFKind = 0; // fileKind is a PDF kind
    std::uint8_t isDone = 0; // set once the record was processed, with or without success
    std::uint8_t forSendMail = 0; // mail job; cleared when the reduced copy cannot be made
    qint64 picDataIndex = -1; // index into the job's picture list; 0 in a multi-page record
    SaveFileKind fileKind = SaveFileKind::Jpeg;
    std::int32_t mailSendFileSizeChange = 0; // mail: 1 attaches a reduced copy
    std::int32_t mailSendFileSize = SaveKinds::kMailSize640x480;
    std::int32_t mailApplKind = -1; // mail application; -1 none (files are only written)
    Str255 saveName; // base name of the output file
    QString destDirPath; // destination folder with a trailing "/" ("/" for the root)
    QString srcFileRef; // memory card: the picture's file
    QString destDirRef; // memory card: the destination folder
    QString memCardFileName; // memory card: display name, then the free name chosen
    std::vector<mfpSavePageEntry> pageList; // multi-page builder only
    std::int32_t numOfPages = 0; // valid entries of pageList
    std::uint8_t searchablePDF = 0;
    std::int32_t pdfRegCode = 0; // OCR language as a region code
    QUrl mailFileURL; // mail: the file written for this record
};

using mfpSaveFileParamH = Handle<mfpSaveFileParam>;
