#pragma once

// One Exif record of a scanned or saved picture: the facts of the scan
// (maker, model, application, date, pixel size, resolution, grey, film,
// automatic correction, white balance) and ten user items, each written only
// while enabled. createUserData gives what the export framework writes into
// a JPEG or TIFF (ExportOptions::userData): Exif key names mapped to
// their values in text form.
//
// Reading: getExifInfoForPath fills the record from a file's Exif; then
// fileSource() is the FileSource tag (0xA300) and sceneType() the
// SceneCaptureType tag (0xA406, 0..3; other values read as 0), the tag the
// writer stores and the index files pictures by. For a record made to be
// written, sceneType() is the user item's index into the scene list, which
// holds the same values in the same order.
//
// A record is used by one thread at a time; records are independent.

#include <QDateTime>
#include <QSizeF>
#include <QString>
#include <QVariantMap>

#include <array>
#include <cstdint>

class MFPEXIFManager {
public:
    // User item tags, as the Exif settings number them.
    enum ExifItemTag : std::int32_t {
        kTitleTag = 0,
        kArtistTag = 1,
        kOriginalDateTag = 2,
        kSceneTypeTag = 3,
        kExposureModeTag = 4,
        kShutterSpeedTag = 5,
        kApertureTag = 6,
        kFlashTag = 7,
        kISOSpeedTag = 8,
        kUserCommentTag = 9,
        kExifItemCount = 10,
    };

    // The value lists of the pop-up items, one table for all.
    enum class ExifValueKind { SceneType, ExposureMode, ShutterSpeed, Aperture, ISOSpeed };
    static std::int32_t exifValueCount(ExifValueKind kind);
    // The text a list shows for an index ("1/125 s", "F2.8", "ISO 400"); empty out of range.
    static QString exifValueText(ExifValueKind kind, std::int32_t index);

    MFPEXIFManager();

    QString exifVersionStr() const;
    QString makerName() const { return maker; }
    void setMakerName(const QString& name) { maker = name; }
    QString modelName() const { return model; }
    void setModelName(const QString& name) { model = name; }
    QString appName() const { return application; }
    void setAppName(const QString& name) { application = name; }
    QDateTime scanDate() const { return scanned; }
    void setScanDate(const QDateTime& date) { scanned = date; }
    bool isGrayColor() const { return grey; }
    void setIsGrayColor(bool value) { grey = value; }
    QSizeF imageSize() const { return pixels; }
    void setImageSize(const QSizeF& size) { pixels = size; }
    std::int32_t resolutionX() const { return dpiX; }
    std::int32_t resolutionY() const { return dpiY; }
    void setResolution(std::int32_t x, std::int32_t y);
    bool penetration() const { return film; }
    void setPenetration(bool value) { film = value; }
    bool customRend() const { return corrected; }
    void setCustomRend(bool value) { corrected = value; }
    bool isWhiteBalance() const { return whiteBalance; }
    void setIsWhiteBalance(bool value) { whiteBalance = value; }

    QString title() const { return titleText; }
    void setTitle(const QString& text) { titleText = text; }
    QString artist() const { return artistText; }
    void setArtist(const QString& text) { artistText = text; }
    QDateTime createDate() const { return originalDate; }
    void setCreateDate(const QDateTime& date) { originalDate = date; }
    std::int32_t sceneType() const { return scene; }
    void setSceneType(std::int32_t index) { scene = index; }
    std::int32_t exposureMode() const { return exposure; }
    void setExposureMode(std::int32_t index) { exposure = index; }
    std::int32_t shutterSpeed() const { return shutter; }
    void setShutterSpeed(std::int32_t index) { shutter = index; }
    std::int32_t aperture() const { return fNumber; }
    void setAperture(std::int32_t index) { fNumber = index; }
    bool flash() const { return flashFired; }
    void setFlash(bool fired) { flashFired = fired; }
    std::int32_t ISOSpeed() const { return iso; }
    void setISOSpeed(std::int32_t index) { iso = index; }
    QString userComment() const { return comment; }
    void setUserComment(const QString& text) { comment = text; }

    bool isExifItemEnabledAtTag(std::int32_t tag) const;
    void setExifItemEnabled(bool enabled, std::int32_t tag);
    // Takes over the user items and their enabled flags of `other`.
    void copyExifDataAtMgr(const MFPEXIFManager& other);

    QVariantMap createUserData() const;

    // False when the file has no readable Exif; the record is then unchanged.
    bool getExifInfoForPath(const QString& path);
    std::int32_t fileSource() const { return source; }

private:
    QString maker;
    QString model;
    QString application;
    QDateTime scanned;
    bool grey = false;
    QSizeF pixels;
    std::int32_t dpiX = 0;
    std::int32_t dpiY = 0;
    bool film = false;
    bool corrected = false;
    bool whiteBalance = false;
    std::int32_t source = 0;

    QString titleText;
    QString artistText;
    QDateTime originalDate;
    std::int32_t scene = 0;
    std::int32_t exposure = 0;
    std::int32_t shutter = 0;
    std::int32_t fNumber = 0;
    bool flashFired = false;
    std::int32_t iso = 0;
    QString comment;
    std::array<bool, kExifItemCount> enabled{};
};
