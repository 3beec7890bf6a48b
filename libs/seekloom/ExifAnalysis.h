#pragma once

// Exif text of one picture for the search: description, maker, model, user
// comment and the shooting date, from the first 64 KiB of the file.

#include "MacTypes.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

class CIMAGETAG;
struct IMAGETAG_INFO;

class ExifAnalysis {
public:
    static constexpr std::int64_t kHeadBytes = 65535;

    ExifAnalysis();
    ~ExifAnalysis();
    ExifAnalysis(const ExifAnalysis&) = delete;
    ExifAnalysis& operator=(const ExifAnalysis&) = delete;

    // Null when the file has no readable Exif directory with a version tag,
    // a shooting date or a user comment.
    static std::unique_ptr<ExifAnalysis> startExifAnalysisAtPath(const QString& path);
    bool initCIMAGETAG(const QString& path);
    // kNoErr, or kFnfErr for a missing, empty or unreadable file. The path
    // is the file system's name (FileOps::pathFromNative), any bytes.
    static StatusCode readDataHandle(const QString& path, QByteArray& data);
    // Text of tag 270, 271, 272, 36867 (shooting date, "test" when invalid)
    // or 37510; null for none.
    QString getExifInfo(std::uint16_t tag) const;
    static QString getUserComment(const IMAGETAG_INFO& info);
    void endExifAnalysis();

private:
    QByteArray _exifData;
    std::unique_ptr<CIMAGETAG> _imageTag;
};

// The shooting-date text made by getExifInfo(36867), strictly
// "YYYY/MM/DD hh:mm:ss" in local time, as seconds since 1970; none for any
// other text.
std::optional<std::int64_t> parseShotDate(const QString& text);
