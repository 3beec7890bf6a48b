/*
 * Finds images by name, first among those set for tests, then among those already loaded, then in
 * the resources. The ending is dropped before each lookup, so "CheckBox_None.tif" and
 * "CheckBox_None" share one entry.
 */
#include "ImageNamed.h"

#include <QHash>
#include <QImageReader>
#include <QLoggingCategory>

#include <mutex>

namespace {

Q_LOGGING_CATEGORY(lcImages, "tessaro.images")

QString resourceName(QString name)
{
    for (const QLatin1String ending : { QLatin1String(".tiff"), QLatin1String(".tif") }) {
        if (name.endsWith(ending, Qt::CaseInsensitive)) {
            name.chop(ending.size());
            break;
        }
    }
    return name;
}

// Guards both tables; lookUp also holds it while loading, so two threads do not load the same
// image twice.
std::mutex mutex;
QHash<QString, QImage> loaded;
QHash<QString, QImage> standIns;

} // namespace

void setImageNamedForTest(const QString& name, const QImage& image)
{
    std::scoped_lock lock(mutex);
    if (image.isNull())
        standIns.remove(resourceName(name));
    else
        standIns.insert(resourceName(name), image);
}

namespace {

QImage lookUp(const QString& name, bool logMissing)
{
    const QString key = resourceName(name);
    std::scoped_lock lock(mutex);
    if (auto it = standIns.constFind(key); it != standIns.constEnd())
        return *it;
    if (auto it = loaded.constFind(key); it != loaded.constEnd())
        return *it;
    QImage image(QStringLiteral(":/images/%1.png").arg(key));
    if (image.isNull() && logMissing)
        qCWarning(lcImages) << "no image named" << name;
    // Null images are kept too, so a missing one is neither searched for nor logged again, even if
    // the first request was an optional one.
    loaded.insert(key, image);
    return image;
}

} // namespace

QImage imageNamed(const QString& name)
{
    return lookUp(name, true);
}

QImage optionalImageNamed(const QString& name)
{
    return lookUp(name, false);
}

QSize imageSizeNamed(const QString& name)
{
    const QString key = resourceName(name);
    {
        std::scoped_lock lock(mutex);
        if (auto it = standIns.constFind(key); it != standIns.constEnd())
            return it->size();
        // A null QImage reports 0 by 0, which counts as a valid QSize, hence the explicit invalid
        // one.
        if (auto it = loaded.constFind(key); it != loaded.constEnd())
            return it->isNull() ? QSize() : it->size();
    }
    // Read outside the lock, and the size is not stored.
    QImageReader reader(QStringLiteral(":/images/%1.png").arg(key));
    return reader.canRead() ? reader.size() : QSize();
}
