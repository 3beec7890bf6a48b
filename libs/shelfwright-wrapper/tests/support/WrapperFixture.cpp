/*
 * Points the current clock and the index library's parameter file at this test's own objects, and
 * offers helpers that read and write store files in the temporary home. The home is set up first
 * because the paths come from it, and both settings are withdrawn before it is torn down.
 */
#include "WrapperFixture.h"

#include "ShelfwrightTestSeams.h"
#include "PropertyList.h"

#include <QFile>

void WrapperFixture::SetUp()
{
    TempHome::SetUp();
    Clock::setCurrentForTest(&clock);
    IDXSetDetectionParameterFileForTest(path(QStringLiteral("no-parameters/pluvparam.dat")).toStdString().c_str());
}

void WrapperFixture::TearDown()
{
    IDXSetDetectionParameterFileForTest(nullptr);
    Clock::setCurrentForTest(nullptr);
    TempHome::TearDown();
}

QString WrapperFixture::configFolder() const
{
    return home() + QStringLiteral("/.config/Tessaro");
}

QString WrapperFixture::store() const
{
    return configFolder() + QStringLiteral("/org.tessaro.Tessaro.index.plist");
}

QVariantMap WrapperFixture::readStore(const QString& file) const
{
    QFile input(file.isEmpty() ? store() : file);
    if (!input.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "no store " << qPrintable(input.fileName());
        return {};
    }
    QByteArray bytes = input.readAll();
    EXPECT_TRUE(bytes.endsWith('\0'));
    bytes.chop(1);
    // XML that does not parse gives an empty map here, so the test sees missing keys and not a
    // parse error.
    return PropertyList::fromXml(bytes).value_or(QVariant()).toMap();
}

void WrapperFixture::writeStore(const QString& file, const QByteArray& indexText, const QByteArray& imageText,
                                const QVariantMap& more) const
{
    QVariantMap values = more;
    // Inserted after the copy, so these texts replace entries of the same name in more.
    values.insert(QStringLiteral("IDXIndex"), indexText + '\0');
    values.insert(QStringLiteral("IDXImage"), imageText + '\0');
    writeTestFile(file, *PropertyList::toXml(values) + '\0');
}

QString WrapperFixture::picture(const QString& name)
{
    const QString file = path(QStringLiteral("pictures/") + name);
    writeTestFile(file, "not decoded");
    return file;
}
