#pragma once

// The Exif records of the files a one-click or push-scan job scanned, one
// per file in scan order (the position is the file's item id), and the
// record the next export writes (the current one). The scan engine empties
// and refills the list at the start of each save, mail or hand-over; the
// writers select a record before an export and none after it.
//
// Removing the current record, or every record, leaves no record current,
// so a later export never reaches a record that is gone. Main thread only.

#include "MFPEXIFManager.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class MFPExifListManager {
public:
    using ExifList = std::vector<std::unique_ptr<MFPEXIFManager>>;

    static MFPExifListManager& sharedMFPExifListManager();
    static void setSharedForTest(std::unique_ptr<MFPExifListManager> list);

    // Appends the record of the file at `path`: the current printer's model,
    // this program's name, the date now, its pixel size and resolution.
    void addExifDataAtPath(const QString& path, bool isGray, bool isFilm, bool isAutoCorrected);
    void addExifDataAtPath(const QString& path, bool isGray, bool isFilm);
    void removeAllData();
    // Nothing for an id outside the list.
    void removeDataAtItemID(std::int32_t itemID);

    std::int32_t exifDataNum() const { return static_cast<std::int32_t>(list.size()); }
    const ExifList& exifDateList() const { return list; }
    // nullptr outside the list.
    MFPEXIFManager* exifDataAtItemID(std::int32_t itemID) const;
    // An id outside the list (-1 included) makes no record current.
    void setCurrentExifDataAtItemID(std::int32_t itemID);
    MFPEXIFManager* currentExifData() const { return current; }

private:
    ExifList list;
    MFPEXIFManager* current = nullptr;
};
