/*
 * Keeps one picture's Exif record and moves it both ways: createUserData turns the fields into a
 * map of Exif keys and values, and getExifInfoForPath fills some of them from a file through
 * exiv2. The pop-up items hold only an index, which valueRow looks up in one static table, for the
 * Exif value to write as well as for the text to show. The scene rows must stay in the order of
 * their Exif numbers, because reading stores the tag value itself as the index.
 */
#include "MFPEXIFManager.h"

#include "Bundle.h"
#include "FileOps.h"

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

#include <exiv2/exiv2.hpp>

#include <mutex>

Q_LOGGING_CATEGORY(lcExifManager, "tessaro.wdcommon.exif")

namespace {

// An item's index is not stored here: it is the row's position among the rows of the same kind, so
// inserting or reordering rows changes what an index kept elsewhere means.
struct ExifValueRow {
    MFPEXIFManager::ExifValueKind kind;
    const char* exifValue;   // as the Exif tag stores it, in exiv2's text form
    const char* text;        // as the settings list it
};

using Kind = MFPEXIFManager::ExifValueKind;

// The user items' lists in item order: scene capture type (0xA406),
// exposure mode (0xA402), exposure time (0x829A), F-number (0x829D) and ISO
// speed (0x8827).
constexpr ExifValueRow kExifValueRows[] = {
    {Kind::SceneType, "0", "Standard"},       {Kind::SceneType, "1", "Landscape"},
    {Kind::SceneType, "2", "Portrait"},       {Kind::SceneType, "3", "Night scene"},
    {Kind::ExposureMode, "0", "Auto"},        {Kind::ExposureMode, "1", "Manual"},
    {Kind::ExposureMode, "2", "Auto bracket"},
    {Kind::ShutterSpeed, "1/4000", "1/4000 s"}, {Kind::ShutterSpeed, "1/2000", "1/2000 s"},
    {Kind::ShutterSpeed, "1/1000", "1/1000 s"}, {Kind::ShutterSpeed, "1/500", "1/500 s"},
    {Kind::ShutterSpeed, "1/250", "1/250 s"},   {Kind::ShutterSpeed, "1/125", "1/125 s"},
    {Kind::ShutterSpeed, "1/60", "1/60 s"},     {Kind::ShutterSpeed, "1/30", "1/30 s"},
    {Kind::ShutterSpeed, "1/15", "1/15 s"},     {Kind::ShutterSpeed, "1/8", "1/8 s"},
    {Kind::ShutterSpeed, "1/4", "1/4 s"},       {Kind::ShutterSpeed, "1/2", "1/2 s"},
    {Kind::ShutterSpeed, "1/1", "1 s"},         {Kind::ShutterSpeed, "2/1", "2 s"},
    {Kind::ShutterSpeed, "4/1", "4 s"},         {Kind::ShutterSpeed, "8/1", "8 s"},
    {Kind::ShutterSpeed, "15/1", "15 s"},
    {Kind::Aperture, "14/10", "F1.4"},        {Kind::Aperture, "2/1", "F2"},       {Kind::Aperture, "28/10", "F2.8"},
    {Kind::Aperture, "4/1", "F4"},            {Kind::Aperture, "56/10", "F5.6"},   {Kind::Aperture, "8/1", "F8"},
    {Kind::Aperture, "11/1", "F11"},          {Kind::Aperture, "16/1", "F16"},     {Kind::Aperture, "22/1", "F22"},
    {Kind::Aperture, "32/1", "F32"},          {Kind::Aperture, "45/1", "F45"},
    {Kind::ISOSpeed, "50", "ISO 50"},         {Kind::ISOSpeed, "100", "ISO 100"},  {Kind::ISOSpeed, "200", "ISO 200"},
    {Kind::ISOSpeed, "400", "ISO 400"},       {Kind::ISOSpeed, "800", "ISO 800"},  {Kind::ISOSpeed, "1600", "ISO 1600"},
    {Kind::ISOSpeed, "3200", "ISO 3200"},
};

// Counts only rows of the wanted kind. For Aperture and index 2 it passes 14/10 and 2/1 and
// returns the 28/10 row, F2.8. A negative index or one past the list never matches and gives null,
// so callers must test the result.
const ExifValueRow* valueRow(Kind kind, std::int32_t index)
{
    std::int32_t position = 0;
    for (const auto& row : kExifValueRows) {
        if (row.kind != kind)
            continue;
        if (position++ == index)
            return &row;
    }
    return nullptr;
}

QString exifDate(const QDateTime& date)
{
    return date.toString(QStringLiteral("yyyy:MM:dd HH:mm:ss"));
}

// exiv2 sets up its XMP parser on first use, which is not thread-safe.
void prepareExiv2()
{
    // Threads that arrive during the first call wait until it has finished, so none goes on with a
    // half-prepared parser.
    static std::once_flag once;
    std::call_once(once, [] { Exiv2::XmpParser::initialize(); });
}

// Falls back when the tag is absent or holds no value, since toLong reads the first component. A
// rational is reduced to a whole number: 300/1 gives 300.
std::int32_t integerTag(const Exiv2::ExifData& exif, const char* key, std::int32_t fallback)
{
    const auto found = exif.findKey(Exiv2::ExifKey(key));
    return found != exif.end() && found->count() > 0 ? static_cast<std::int32_t>(found->toLong()) : fallback;
}

// A tag that is present but blank yields an empty string; the fallback is for an absent tag only.
QString textTag(const Exiv2::ExifData& exif, const char* key, const QString& fallback)
{
    const auto found = exif.findKey(Exiv2::ExifKey(key));
    return found != exif.end() ? QString::fromStdString(found->toString()).trimmed() : fallback;
}

} // namespace

std::int32_t MFPEXIFManager::exifValueCount(ExifValueKind kind)
{
    std::int32_t count = 0;
    for (const auto& row : kExifValueRows)
        count += row.kind == kind ? 1 : 0;
    return count;
}

QString MFPEXIFManager::exifValueText(ExifValueKind kind, std::int32_t index)
{
    const ExifValueRow* row = valueRow(kind, index);
    return row ? QString::fromLatin1(row->text) : QString();
}

// The model stays empty, so createUserData leaves its key out until setModelName or a read
// provides one. The scan date is the moment of construction unless set later.
MFPEXIFManager::MFPEXIFManager()
    : maker(QStringLiteral("Tessaro")),
      application(QFileInfo(Bundle::mainBundle().executablePath()).fileName()),
      scanned(QDateTime::currentDateTime())
{
}

// Has to agree with the ExifVersion that createUserData writes as the character codes of 0230;
// change both together.
QString MFPEXIFManager::exifVersionStr() const
{
    return QStringLiteral("2.30");
}

void MFPEXIFManager::setResolution(std::int32_t x, std::int32_t y)
{
    dpiX = x;
    dpiY = y;
}

// The range test comes before the array access because the tag is a plain integer: -1 cast to
// size_t would index far outside. Unknown tags count as disabled.
bool MFPEXIFManager::isExifItemEnabledAtTag(std::int32_t tag) const
{
    return tag >= 0 && tag < kExifItemCount && enabled[static_cast<size_t>(tag)];
}

void MFPEXIFManager::setExifItemEnabled(bool value, std::int32_t tag)
{
    if (tag >= 0 && tag < kExifItemCount)
        enabled[static_cast<size_t>(tag)] = value;
}

// Replaces the flags as a whole, so an item enabled here but not in `other` ends up disabled. A
// new user item has to be added to this list too, or it would stay behind.
void MFPEXIFManager::copyExifDataAtMgr(const MFPEXIFManager& other)
{
    titleText = other.titleText;
    artistText = other.artistText;
    originalDate = other.originalDate;
    scene = other.scene;
    exposure = other.exposure;
    shutter = other.shutter;
    fNumber = other.fNumber;
    flashFired = other.flashFired;
    iso = other.iso;
    comment = other.comment;
    enabled = other.enabled;
}

QVariantMap MFPEXIFManager::createUserData() const
{
    QVariantMap data;
    data.insert(QStringLiteral("Exif.Photo.ExifVersion"), QStringLiteral("48 50 51 48"));   // "0230"
    if (!maker.isEmpty())
        data.insert(QStringLiteral("Exif.Image.Make"), maker);
    if (!model.isEmpty())
        data.insert(QStringLiteral("Exif.Image.Model"), model);
    if (!application.isEmpty())
        data.insert(QStringLiteral("Exif.Image.Software"), application);
    if (scanned.isValid()) {
        data.insert(QStringLiteral("Exif.Image.DateTime"), exifDate(scanned));
        data.insert(QStringLiteral("Exif.Photo.DateTimeDigitized"), exifDate(scanned));
    }
    // A size with either side zero or negative, such as the unset default, writes neither key.
    // Fractions are cut off: 2480.7 becomes 2480.
    if (!pixels.isEmpty()) {
        data.insert(QStringLiteral("Exif.Photo.PixelXDimension"), static_cast<qint64>(pixels.width()));
        data.insert(QStringLiteral("Exif.Photo.PixelYDimension"), static_cast<qint64>(pixels.height()));
    }
    // Resolutions are rationals, so 300 becomes 300/1. Unit 2 means inches, and the three keys are
    // written together or not at all.
    if (dpiX > 0 && dpiY > 0) {
        data.insert(QStringLiteral("Exif.Image.XResolution"), QStringLiteral("%1/1").arg(dpiX));
        data.insert(QStringLiteral("Exif.Image.YResolution"), QStringLiteral("%1/1").arg(dpiY));
        data.insert(QStringLiteral("Exif.Image.ResolutionUnit"), 2);
    }
    // File source: 1 film scanner, 2 reflection print scanner.
    data.insert(QStringLiteral("Exif.Photo.FileSource"), film ? 1 : 2);
    data.insert(QStringLiteral("Exif.Photo.CustomRendered"), corrected ? 1 : 0);
    // 0 stands for automatic white balance. With the flag off the key is omitted, since a 1 would
    // claim a manual setting.
    if (whiteBalance)
        data.insert(QStringLiteral("Exif.Photo.WhiteBalance"), 0);

    // An item needs both its enabled flag and a valid value. An invalid variant marks a list index
    // out of range or an unset date; an empty title or artist is still a valid string and is
    // written when enabled.
    const auto addItem = [&](std::int32_t tag, const char* key, const QVariant& value) {
        if (isExifItemEnabledAtTag(tag) && value.isValid())
            data.insert(QString::fromLatin1(key), value);
    };
    const auto listed = [](Kind kind, std::int32_t index) {
        const ExifValueRow* row = valueRow(kind, index);
        return row ? QVariant(QString::fromLatin1(row->exifValue)) : QVariant();
    };
    addItem(kTitleTag, "Exif.Image.ImageDescription", titleText);
    addItem(kArtistTag, "Exif.Image.Artist", artistText);
    addItem(kOriginalDateTag, "Exif.Photo.DateTimeOriginal", originalDate.isValid() ? QVariant(exifDate(originalDate)) : QVariant());
    addItem(kSceneTypeTag, "Exif.Photo.SceneCaptureType", listed(Kind::SceneType, scene));
    addItem(kExposureModeTag, "Exif.Photo.ExposureMode", listed(Kind::ExposureMode, exposure));
    addItem(kShutterSpeedTag, "Exif.Photo.ExposureTime", listed(Kind::ShutterSpeed, shutter));
    addItem(kApertureTag, "Exif.Photo.FNumber", listed(Kind::Aperture, fNumber));
    addItem(kFlashTag, "Exif.Photo.Flash", flashFired ? 1 : 0);
    addItem(kISOSpeedTag, "Exif.Photo.ISOSpeedRatings", listed(Kind::ISOSpeed, iso));
    // exiv2 takes the charset prefix as the choice of the comment's character code and does not
    // keep it as part of the text.
    addItem(kUserCommentTag, "Exif.Photo.UserComment", QStringLiteral("charset=Ascii ") + comment);
    return data;
}

bool MFPEXIFManager::getExifInfoForPath(const QString& path)
{
    prepareExiv2();
    const FileOps::InputFile file(path);
    if (!file.isOpen())
        return false;
    try {
        auto image = Exiv2::ImageFactory::open(QFile::encodeName(file.descriptorPath()).toStdString());
        image->readMetadata();
        const Exiv2::ExifData& exif = image->exifData();
        if (exif.empty())
            return false;
        // The current value is passed as the fallback, so a tag the file lacks keeps what the
        // record had.
        maker = textTag(exif, "Exif.Image.Make", maker);
        model = textTag(exif, "Exif.Image.Model", model);
        application = textTag(exif, "Exif.Image.Software", application);
        const std::int32_t width = integerTag(exif, "Exif.Photo.PixelXDimension", 0);
        const std::int32_t height = integerTag(exif, "Exif.Photo.PixelYDimension", 0);
        if (width > 0 && height > 0)
            pixels = QSizeF(width, height);
        dpiX = integerTag(exif, "Exif.Image.XResolution", dpiX);
        dpiY = integerTag(exif, "Exif.Image.YResolution", dpiY);
        // Falls back to 0 instead of the earlier value, so the answer describes this file.
        // createUserData does not use it: it writes the source from the film flag.
        source = integerTag(exif, "Exif.Photo.FileSource", 0);
        // The scene is the capture type the writer stores (0 standard, 1
        // landscape, 2 portrait, 3 night); SceneType only says "directly
        // photographed" on nearly every camera picture. Unknown values count
        // as standard.
        const std::int32_t capture = integerTag(exif, "Exif.Photo.SceneCaptureType", 0);
        // The tag value becomes the index directly: 2 stays 2 (Portrait), while 9 is not below the
        // count of 4 and becomes 0.
        scene = capture >= 0 && capture < exifValueCount(Kind::SceneType) ? capture : 0;
        return true;
    } catch (const std::exception& error) {
        qCDebug(lcExifManager) << "no Exif in" << path << error.what();
        return false;
    }
}
