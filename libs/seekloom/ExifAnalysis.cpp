/*
 * Loads the start of a picture file, opens it with a CIMAGETAG and turns a few Exif tags into
 * text. startExifAnalysisAtPath reads the bytes, opens the tag reader and checks that a useful tag
 * is present, so getExifInfo is meant for the object it returns. The bytes and the open reader are
 * the shared state, and endExifAnalysis drops both. Dates leave getExifInfo in one fixed format,
 * which parseShotDate turns into seconds. The extern "C" functions use no object of the class.
 */
#include "ExifAnalysis.h"
#include "Seekloom.h"

#include "CIMAGETAG.h"
#include "FileOps.h"
#include "TextDecoding.h"

#include <QDateTime>
#include <QFile>
#include <QRegularExpression>
#include <QTimeZone>

#include <cerrno>
#include <cstring>
#include <initializer_list>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// An ASCII value up to its first NUL, never past its count.
QByteArray asciiValue(const IMAGETAG_INFO& info)
{
    // Both the declared count and the bytes really held bound the scan: a count of 20 on a 12-byte
    // value looks at 12 bytes.
    const qint64 limit = std::min<qint64>(info.count, info.value.size());
    if (limit <= 0)
        return {};
    const char* data = info.value.constData();
    const void* nul = std::memchr(data, 0, std::size_t(limit));
    const qint64 n = nul ? static_cast<const char*>(nul) - data : limit;
    return QByteArray(data, n);
}

} // namespace

ExifAnalysis::ExifAnalysis()
    : _imageTag(std::make_unique<CIMAGETAG>())
{
}

// Defaulted here and not in the header, because unique_ptr needs the complete CIMAGETAG to delete
// it.
ExifAnalysis::~ExifAnalysis() = default;

std::unique_ptr<ExifAnalysis> ExifAnalysis::startExifAnalysisAtPath(const QString& path)
{
    auto analysis = std::make_unique<ExifAnalysis>();
    if (!analysis->initCIMAGETAG(path))
        return nullptr;
    return analysis;
}

StatusCode ExifAnalysis::readDataHandle(const QString& path, QByteArray& data)
{
    data.clear();
    const QByteArray name = FileOps::nativePath(path);
    // Regular files only: a FIFO named like a picture would block the reader.
    // The opened file alone is asked: a search reads thousands of them.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? kFnfErr : kNoErr;
    struct stat opened {};
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode) || opened.st_size <= 0) {
        ::close(fd);
        return kFnfErr;
    }
    const qint64 want = std::min<qint64>(opened.st_size, kHeadBytes);
    data.resize(want);
    qint64 got = 0;
    // A read may deliver less than asked, so the loop goes on until want bytes are in or read
    // reports the end or an error. The bytes gathered before that are kept and still count as
    // success.
    while (got < want) {
        const ssize_t n = ::read(fd, data.data() + got, std::size_t(want - got));
        if (n <= 0)
            break;
        got += n;
    }
    ::close(fd);
    data.resize(got);
    return got == 0 ? kFnfErr : kNoErr;
}

bool ExifAnalysis::initCIMAGETAG(const QString& path)
{
    if (path.isEmpty())
        return false;
    if (readDataHandle(path, _exifData) != kNoErr) {
        _exifData.clear();
        return false;
    }
    if (_imageTag->CreateField(QUrl(), _exifData) != 0) {
        endExifAnalysis();
        return false;
    }
    // The version tag is mandatory, but writers that add a single tag to a
    // picture without Exif (exiv2 among them) leave it out: an Exif directory
    // that holds a tag the search reads is analysed as well.
    for (const std::uint16_t tag : {36864, 36867, 36868, 37510}) {
        IMAGETAG_INFO info;
        if (_imageTag->GetInfo(CIMAGETAG::kDirectoryExif, tag, &info) == 0) {
            _imageTag->ReleaseInfo(&info);
            return true;
        }
    }
    endExifAnalysis();
    return false;
}

QString ExifAnalysis::getExifInfo(std::uint16_t tag) const
{
    IMAGETAG_INFO info;
    switch (tag) {
    case 270:
    case 271:
    case 272: {
        if (_imageTag->GetInfo(CIMAGETAG::kDirectoryImage, tag, &info) != 0)
            return {};
        // asciiValue makes its own copy, so text stays valid once info is released.
        const QByteArray text = info.type == 2 ? asciiValue(info) : QByteArray();
        _imageTag->ReleaseInfo(&info);
        return text.isEmpty() ? QString() : QString::fromLocal8Bit(text);
    }
    case 36867: {
        // 36868 is asked only when 36867 is absent. A 36867 that is present but empty or of
        // another type gives null without that second try.
        if (_imageTag->GetInfo(CIMAGETAG::kDirectoryExif, 36867, &info) != 0
            && _imageTag->GetInfo(CIMAGETAG::kDirectoryExif, 36868, &info) != 0)
            return {};
        const QByteArray text = info.type == 2 ? asciiValue(info) : QByteArray();
        _imageTag->ReleaseInfo(&info);
        if (text.isEmpty())
            return {};
        DateTimeRec date;
        // parseShotDate does not match this word, so an invalid date yields no time there.
        if (!CheckDateForCocoa(text, &date))
            return QStringLiteral("test");
        // The zero padding matters: parseShotDate takes exactly four and two digits, as in
        // 2021/07/04 09:05:03.
        return QString::asprintf("%04d/%02d/%02d %02d:%02d:%02d", date.year, date.month, date.day, date.hour, date.minute, date.second);
    }
    case 37510: {
        if (_imageTag->GetInfo(CIMAGETAG::kDirectoryExif, 37510, &info) != 0)
            return {};
        QString text = info.type == 7 ? getUserComment(info) : QString();
        _imageTag->ReleaseInfo(&info);
        return text;
    }
    default:
        return {};
    }
}

// The first 8 bytes name the character code and the text follows them. A value shorter than that,
// or one with an unknown code, gives null.
QString ExifAnalysis::getUserComment(const IMAGETAG_INFO& info)
{
    // Only the value's own bytes: never past its count.
    const qint64 size = std::min<qint64>(info.count, info.value.size());
    if (size < 8)
        return {};
    const char* bytes = info.value.constData();
    // Only the letters of the code are compared, not the padding behind them. The longest code has
    // 7 letters, so the size check above keeps the comparison inside the value.
    auto startsWith = [&](const char* code) { return std::strncmp(bytes, code, std::strlen(code)) == 0; };
    auto rest = [&](qint64 start) { return QByteArray(bytes + start, size - start); };
    if (startsWith("ASCII")) {
        if (size <= 8)
            return {};
        return decodeText("ASCII", bytes + 8, std::size_t(size - 8));
    }
    if (startsWith("JIS")) {
        if (size <= 8)
            return {};
        return decodeText("ISO-2022-JP", bytes + 8, std::size_t(size - 8));
    }
    if (startsWith("UNICODE")) {
        if (size < 9)
            return {};
        const auto mark = static_cast<unsigned char>(bytes[8]);
        QByteArray text;
        bool utf16 = true;
        if (mark == 0xFE || mark == 0xFF) {
            text = rest(8);
        } else if (mark == 0xEF) {
            text = rest(8);
            utf16 = false;
        } else {
            // No byte-order mark: read as little-endian behind one of ours.
            text = rest(6);
            // Starting at byte 6 leaves two bytes ahead of the text to overwrite with FF FE. A
            // 12-byte value gives 6 bytes here: the mark and two UTF-16 units.
            text[0] = char(0xFF);
            text[1] = char(0xFE);
        }
        // An odd last byte is half a character: it is dropped.
        if (utf16 && text.size() % 2)
            text.chop(1);
        return decodeText(utf16 ? "UTF-16" : "UTF-8", text.constData(), std::size_t(text.size()));
    }
    if (bytes[0] == 0) {
        if (size <= 8)
            return {};
        return QString::fromLocal8Bit(rest(8));
    }
    return {};
}

// Closes the reader before clearing, so that it is not left open over bytes already gone.
void ExifAnalysis::endExifAnalysis()
{
    _imageTag->CloseField();
    _exifData.clear();
}

std::optional<std::int64_t> parseShotDate(const QString& text)
{
    static const QRegularExpression form(QStringLiteral("^(\\d{4})/(\\d{2})/(\\d{2}) (\\d{2}):(\\d{2}):(\\d{2})$"));
    const auto match = form.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    // The pattern checks digits only: 2021/02/30 passes it and is refused by isValid.
    const QDate date(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
    const QTime time(match.captured(4).toInt(), match.captured(5).toInt(), match.captured(6).toInt());
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return QDateTime(date, time, Qt::LocalTime).toSecsSinceEpoch();
}

// Returns 1 for a valid date and 0 otherwise, and writes outDate only for a valid one; a null
// outDate just checks. The catch keeps C++ exceptions from crossing into C callers.
extern "C" int32_t FS_CheckDate(const char* text, FS_DATETIME* outDate)
{
    static_assert(sizeof(FS_DATETIME) == sizeof(DateTimeRec));
    if (!text)
        return 0;
    try {
        DateTimeRec date;
        const bool ok = CheckDateForCocoa(QByteArrayView(text), &date);
        if (ok && outDate)
            std::memcpy(outDate, &date, sizeof date);
        return ok ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

// Copies all values in one block and returns the size of one value, not the total: three values of
// type 5 take 3 * 8 = 24 bytes and return 8. Zero means nothing was copied.
extern "C" int32_t FS_Exif_GetValueFromType(void* buffer, int64_t capacity, const FS_EXIF_VALUE* info)
{
    if (!buffer || !info || info->count <= 0 || !info->value || capacity <= 0)
        return 0;
    int32_t unit = 0;
    switch (info->type) {
    case 1: case 6: case 7: unit = 1; break;
    case 3: case 8: unit = 2; break;
    case 4: case 9: case 11: unit = 4; break;
    case 5: case 10: case 12: unit = 8; break;
    default: return 0;
    }
    // Both the buffer and the value must hold every value.
    if (info->count > INT64_MAX / unit)
        return 0;
    const int64_t bytes = info->count * unit;
    if (bytes > capacity || bytes > info->valueBytes)
        return 0;
    std::memcpy(buffer, info->value, std::size_t(bytes));
    return unit;
}
