/*
 * Stands for one picture file, with a thumbnail and tips filled in by a reply from WDCFileManager.
 * imageFileAtPath creates the item and requests its data at once; dataPrepared takes the reply and
 * posts kWDCImageFilePrepared whether or not it succeeded. Items are also entered in a registry by
 * number, so one can be looked up without being kept alive. Larger pictures are requested from
 * ImageExt on each call and not kept here.
 */
#include "WDCImageFile.h"

#include "DateTimeRec.h"
#include "ImageExt.h"
#include "LocalizedString.h"
#include "NSImageImporter.h"
#include "NotificationCenter.h"
#include "WDCFileManager.h"

#include <QFileInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include <cmath>
#include <cstring>
#include <unordered_map>

namespace {

// The pointers own nothing: the constructor adds an entry and the destructor removes it. Ids count
// up from 1 and are not reused.
struct Registry {
    std::unordered_map<quint64, WDCImageFile*> items;
    quint64 nextId = 1;
};

Registry& registry()
{
    static Registry r;
    return r;
}

} // namespace

bool WDCImageFile::isImageFileAtPath(const QString& path)
{
    return WDCFileManager::isSupportedFile(path);
}

std::shared_ptr<WDCImageFile> WDCImageFile::imageFileAtPath(const QString& path)
{
    if (!isImageFileAtPath(path))
        return nullptr;
    std::shared_ptr<WDCImageFile> item(new WDCImageFile(path));
    // Requested only once a shared_ptr owns the item; inside the constructor weak_from_this would
    // still be empty, and a lookup by id would find nothing.
    item->requireData();
    return item;
}

std::shared_ptr<WDCImageFile> WDCImageFile::imageFileWithRegistryId(quint64 id)
{
    const auto found = registry().items.find(id);
    if (found == registry().items.end())
        return nullptr;
    // An item being released is still registered until its destructor runs.
    return found->second->weak_from_this().lock();
}

WDCImageFile::WDCImageFile(const QString& path)
    : _path(path)
    , _registryId(registry().nextId++)
{
    registry().items.emplace(_registryId, this);
}

WDCImageFile::~WDCImageFile()
{
    // No reply may reach a released item.
    WDCFileManager::defaultManager().unregisterObject(this);
    registry().items.erase(_registryId);
}

void WDCImageFile::requireData()
{
    // Set before the request, so that a reply delivered during the call can still clear it.
    _isLoading = true;
    WDCFileManager::defaultManager().requireData(
        this, [this](const QVariantMap& reply) { dataPrepared(reply); }, _path);
}

QString WDCImageFile::name() const
{
    return QFileInfo(_path).fileName();
}

QImage WDCImageFile::thumbnail()
{
    if (_invalid) {
        _thumbnail = QImage();
        return {};
    }
    return _thumbnail;
}

void WDCImageFile::dataPrepared(const QVariantMap& reply)
{
    // A reply without "result" reads as 0 and counts as success; if it has no thumbnail either, it
    // only ends the loading state.
    const auto status = std::int16_t(reply.value(QStringLiteral("result")).toInt());
    if (status != 0) {
        _invalid = true;
    } else if (reply.contains(QStringLiteral("thumbnail"))) {
        _thumbnail = reply.value(QStringLiteral("thumbnail")).value<QImage>();
        std::optional<QString> year;
        std::optional<QString> month;
        std::optional<QString> day;
        const QByteArray date = reply.value(QStringLiteral("date")).toByteArray();
        // The date is three 16-bit integers in native byte order: year, month, day. A shorter
        // block leaves all three unset, which makes the date text empty.
        if (date.size() >= qsizetype(3 * sizeof(std::int16_t))) {
            std::int16_t fields[3] {};
            std::memcpy(fields, date.constData(), sizeof fields);
            year = QString::number(fields[0]);
            month = QString::number(fields[1]);
            day = QString::number(fields[2]);
        }
        const QString dateText = makeDateString(year, month, day);
        const auto width = qint64(reply.value(QStringLiteral("width")).toFloat());
        const auto height = qint64(reply.value(QStringLiteral("height")).toFloat());
        // Whole KiB, rounded down: 1535 bytes show as 1.
        const std::int32_t kib = reply.value(QStringLiteral("fileSize")).toInt() / 1024;
        // All values go into one arg call, so a file name containing "%2" is not taken for a
        // placeholder.
        setTips(LocalizedString(QStringLiteral("kSTR_TIPS_Image"))
                    .arg(name(), dateText, QString::number(width), QString::number(height), QString::number(kib)));
    }
    // Cleared before the post, so that observers find the item finished.
    _isLoading = false;
    NotificationCenter::defaultCenter().post(QString::fromLatin1(kWDCImageFilePrepared), this);
}

// Gives the year alone, year and month, or the full date, depending on which parts are set. A
// missing year, a day without a month, or a part that is no valid number or date gives an empty
// string.
QString WDCImageFile::makeDateString(const std::optional<QString>& year, const std::optional<QString>& month,
    const std::optional<QString>& day, const QLocale& locale)
{
    if (!year || (day && !month))
        return {};
    bool ok = false;
    const int y = year->toInt(&ok);
    if (!ok)
        return {};
    QString yearText = QString::number(y);
    // Languages whose month names are numbered ("1月") write the year with its sign too.
    if (locale.monthName(1, QLocale::LongFormat).contains(QStringLiteral("月")))
        yearText += QStringLiteral("年");
    if (!month)
        return yearText;
    const int m = month->toInt(&ok);
    if (!ok || m < 1 || m > 12)
        return {};
    if (!day) {
        const QString monthName = locale.monthName(m, QLocale::LongFormat);
        const QString order = locale.dateFormat(QLocale::LongFormat);
        const qsizetype y0 = order.indexOf(QLatin1Char('y'));
        const qsizetype m0 = order.indexOf(QLatin1Char('M'));
        // The locale's long date format decides the order: with "MMMM d, yyyy" the result is
        // "March 2024", with the year first it is "2024 March".
        if (y0 >= 0 && m0 >= 0 && m0 < y0)
            return monthName + QLatin1Char(' ') + yearText;
        return yearText + QLatin1Char(' ') + monthName;
    }
    const QDate date(y, m, day->toInt());
    // Catches days the month does not have, such as 30 February, and a day that is not a number,
    // which toInt turns into 0.
    if (!date.isValid())
        return {};
    QString format = locale.dateFormat(QLocale::ShortFormat);
    // Always four digits of year.
    if (!format.contains(QStringLiteral("yyyy")))
        format.replace(QStringLiteral("yy"), QStringLiteral("yyyy"));
    return locale.toString(date, format);
}

QString WDCImageFile::ellipsedName(const QFont& font, double width) const
{
    if (width <= 0)
        return {};
    const QFontMetricsF metrics(font);
    QString text = name();
    if (metrics.horizontalAdvance(text) <= width)
        return text;
    // Drops one character at a time from the end until the rest fits with its dots. When nothing
    // fits, the bare dots are returned even if they are wider than the limit.
    while (!text.isEmpty()) {
        text.chop(1);
        const QString cut = text + QStringLiteral("...");
        if (metrics.horizontalAdvance(cut) <= width)
            return cut;
    }
    return QStringLiteral("...");
}

QImage WDCImageFile::draggingImage(const QSizeF& size)
{
    // Cleared first, so a call that fails leaves no earlier picture behind.
    _draggingImage = QImage();
    const QImage thumb = thumbnail();
    if (thumb.isNull() || size.width() <= 0 || size.height() <= 0)
        return {};
    // The larger ratio wins, so the whole thumbnail fits: 200x100 into 50x50 gives ratios 4 and 2,
    // and a result of 50x25. A ratio below 1 enlarges a small thumbnail.
    const float scale = std::max(float(thumb.width() / size.width()), float(thumb.height() / size.height()));
    // At least one pixel a side, since a very thin thumbnail could round to 0 and make a null
    // image.
    const QSize fitted(std::max(1, int(std::lround(thumb.width() / scale))),
        std::max(1, int(std::lround(thumb.height() / scale))));
    QImage image(fitted, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setOpacity(0.7);
    painter.drawImage(QRect(QPoint(0, 0), fitted), thumb);
    painter.end();
    _draggingImage = image;
    return _draggingImage;
}

QImage WDCImageFile::image() const
{
    const QImage full = ImageExt::imageAtPath(_path, -1);
    if (full.isNull())
        return {};
    const QScreen* screen = QGuiApplication::primaryScreen();
    // The limit is the width of the primary screen's usable area, or 0 when there is no screen.
    const float limit = screen ? float(screen->availableGeometry().width()) : 0.0f;
    return NSImageImporter::scaleDownImageWithQuality(full, limit);
}

QImage WDCImageFile::imageWithLimit(float limit) const
{
    // The fraction of the limit is dropped.
    return ImageExt::imageAtPath(_path, int(limit));
}
