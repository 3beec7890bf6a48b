#include "ImageNamed.h"

#include <QHash>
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

} // namespace

QImage imageNamed(const QString& name)
{
    static std::mutex mutex;
    static QHash<QString, QImage> loaded;
    const QString key = resourceName(name);
    std::scoped_lock lock(mutex);
    if (auto it = loaded.constFind(key); it != loaded.constEnd())
        return *it;
    QImage image(QStringLiteral(":/images/%1.png").arg(key));
    if (image.isNull())
        qCWarning(lcImages) << "no image named" << name;
    loaded.insert(key, image);
    return image;
}
