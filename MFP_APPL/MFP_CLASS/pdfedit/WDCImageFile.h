#pragma once

// One image file shown in an image table: its path, and the thumbnail and
// tooltip the file manager prepares in the background, with the flags that
// tell whether that data is still awaited or preparing it failed. Every item
// has an id in a process-local registry for as long as it lives; drags carry
// these ids, never addresses, and an id whose item is gone finds nothing.
// Main thread only.

#include <QFont>
#include <QImage>
#include <QLocale>
#include <QSizeF>
#include <QString>
#include <QVariantMap>

#include <memory>
#include <optional>

// Posted with the item as object whenever its prepared data arrives.
inline constexpr char kWDCImageFilePrepared[] = "WDCImageFilePrepared";

class WDCImageFile : public std::enable_shared_from_this<WDCImageFile> {
public:
    static bool isImageFileAtPath(const QString& path);
    // A new item that has asked the file manager for its data; null when
    // the path is not a supported file.
    static std::shared_ptr<WDCImageFile> imageFileAtPath(const QString& path);
    // The living item of a registry id; null for an id whose item is gone.
    static std::shared_ptr<WDCImageFile> imageFileWithRegistryId(quint64 id);

    virtual ~WDCImageFile();
    WDCImageFile(const WDCImageFile&) = delete;
    WDCImageFile& operator=(const WDCImageFile&) = delete;

    quint64 registryId() const { return _registryId; }
    QString name() const;
    const QString& path() const { return _path; }
    void setPath(const QString& path) { _path = path; }
    const QString& tips() const { return _tips; }
    void setTips(const QString& tips) { _tips = tips; }
    void setThumbnail(const QImage& thumbnail) { _thumbnail = thumbnail; }
    // Null for an invalid item, which also drops what it held.
    QImage thumbnail();
    bool isSelected() const { return _selected; }
    void setSelected(bool selected) { _selected = selected; }
    bool isInvalid() const { return _invalid; }
    bool isLoading() const { return _isLoading; }
    bool isSameFile(const WDCImageFile& other) const { return _path == other._path; }

    // The file manager's reply.
    virtual void dataPrepared(const QVariantMap& reply);

    // The date text of year, month and day (decimal strings, each possibly
    // absent) in `locale`'s month names and order.
    static QString makeDateString(const std::optional<QString>& year, const std::optional<QString>& month,
        const std::optional<QString>& day, const QLocale& locale = QLocale());
    // The name cut to `width` in `font`, "..." marking the cut.
    QString ellipsedName(const QFont& font, double width) const;
    // The thumbnail fitted to `size` at opacity 0.7; null without thumbnail.
    QImage draggingImage(const QSizeF& size);
    // The full picture scaled down to the screen's width; null when unreadable.
    virtual QImage image() const;
    QImage imageWithLimit(float limit) const;

protected:
    explicit WDCImageFile(const QString& path);
    // Asks the file manager for this item's data.
    void requireData();
    // A picture that cannot be read after all.
    void markInvalid() { _invalid = true; _isLoading = false; }

private:
    QString _path;
    QString _tips;
    QImage _thumbnail;
    QImage _draggingImage;
    bool _selected = false;
    bool _invalid = false;
    bool _isLoading = true;
    quint64 _registryId = 0;
};
