/*
 * Loads a button's property list from the Qt resources as a map, turning a failed open or parse
 * into a logged warning and nullopt.
 */
#include "ButtonInformation.h"

#include "PropertyList.h"

#include <QFile>
#include <QLoggingCategory>

namespace {

Q_LOGGING_CATEGORY(lcButtonInformation, "tessaro.widgets.buttoninformation")

} // namespace

std::optional<QVariantMap> buttonInformation(const QString& name)
{
    QFile file(QStringLiteral(":/buttons/%1.plist").arg(name));
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcButtonInformation) << "no button information named" << name;
        return std::nullopt;
    }
    QString error;
    const auto value = PropertyList::fromXml(file.readAll(), &error);
    // A list can parse well and still have an array or string as its root; toMap() would turn that
    // into an empty map.
    if (!value || value->typeId() != QMetaType::QVariantMap) {
        qCWarning(lcButtonInformation) << "button information" << name << "is not a dictionary:" << error;
        return std::nullopt;
    }
    return value->toMap();
}

