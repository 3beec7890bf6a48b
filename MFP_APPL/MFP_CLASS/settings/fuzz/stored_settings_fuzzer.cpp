// Fuzz target of what the one-click settings read from the preference file
// besides the printer records. The input is a property list as the file
// holds it; a dictionary gives each reader the value of its key, any other
// value is given to every reader. Whatever the readers answer must keep
// their invariants and store again as itself.

#include "OneClickSettingRules.h"
#include "OneClickStoredSettings.h"
#include "PrinterPrefCodec.h"
#include "PropertyList.h"
#include "Startwick.h"
#include "mfpApplPrefLinkTab.h"

#include <QDir>
#include <QVariantMap>

namespace {

void check(bool ok)
{
    if (!ok)
        __builtin_trap();
}

void checkFileNames(const QVariant& stored)
{
    const QList<QStringList> names = OneClickStoredSettings::fileNames(stored);
    check(names.size() == 13);
    for (const QStringList& kind : names) {
        check(!kind.isEmpty() && kind.size() <= kMaxRecentNames);
        check(QStringList(kind).removeDuplicates() == 0);
        for (const QString& name : kind)
            check(PrinterPrefCodec::isSaveName(name));
    }
    check(OneClickStoredSettings::fileNames(OneClickStoredSettings::fileNamesValue(names)) == names);
    // A name the user adds keeps the list inside its bounds.
    const QStringList added = withRecentName(names[0], QStringLiteral("Contract"));
    check(added.size() <= kMaxRecentNames && added.first() == QStringLiteral("Contract"));
}

void checkPushScanFileNames(const QVariant& stored)
{
    const QList<QStringList> names = OneClickStoredSettings::pushScanFileNames(stored);
    check(names.size() == OneClickStoredSettings::kNumPushScanNameLists);
    for (const QStringList& operation : names) {
        check(!operation.isEmpty() && operation.size() <= kMaxRecentNames);
        check(QStringList(operation).removeDuplicates() == 0);
        for (const QString& name : operation)
            check(PrinterPrefCodec::isSaveName(name));
    }
    check(OneClickStoredSettings::pushScanFileNames(OneClickStoredSettings::fileNamesValue(names)) == names);
}

void checkMailers(const QVariant& stored)
{
    const QList<OneClickStoredSettings::Mailer> mailers = OneClickStoredSettings::mailers(stored);
    for (const OneClickStoredSettings::Mailer& mailer : mailers)
        check(QDir::isAbsolutePath(mailer.path));
    check(OneClickStoredSettings::mailers(OneClickStoredSettings::mailersValue(mailers)) == mailers);
    const QStringList applications {QStringLiteral("/usr/share/applications/mail.desktop"),
                                    QStringLiteral("/usr/bin/mailer")};
    const auto merged = OneClickStoredSettings::mergeMailers(mailers, applications);
    check(merged.size() >= mailers.size() && merged.size() <= mailers.size() + applications.size());
    for (qsizetype i = 0; i < applications.size(); ++i)
        check(merged[i].path == applications[i] && !merged[i].deletable);
}

// The launcher's own list of mail programs, kept apart from the one-click list.
void checkMailPrograms(const QVariant& stored)
{
    const QStringList paths = Startwick::storedMailApplPaths(stored);
    check(QStringList(paths).removeDuplicates() == 0);
    for (const QString& path : paths)
        check(QDir::isAbsolutePath(path) && !path.contains(QChar(0)));
    QVariantList again;
    for (const QString& path : paths)
        again.append(path);
    check(Startwick::storedMailApplPaths(again) == paths);
}

// A printer's scanner-button links: each a link value or none.
void checkLinks(const QVariant& stored)
{
    const auto links = mfpApplPrefLinkTab::storedLinks(stored);
    for (const std::int32_t link : links)
        check(link >= 0 && link <= mfpApplPrefLinkTab::kNoFunction);
    check(mfpApplPrefLinkTab::storedLinks(mfpApplPrefLinkTab::linksValue(links)) == links);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto value = PropertyList::fromXml(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    if (!value)
        return 0;
    if (value->typeId() == QMetaType::QVariantMap) {
        const QVariantMap map = value->toMap();
        checkFileNames(map.value(QLatin1String(OneClickStoredSettings::kFileNamesKey)));
        checkMailers(map.value(QLatin1String(OneClickStoredSettings::kMailerListKey)));
        checkPushScanFileNames(map.value(QLatin1String(OneClickStoredSettings::kPushScanFileNamesKey)));
        checkMailPrograms(map.value(QLatin1String(Startwick::kMailApplListKey)));
        checkLinks(*value);
        for (const char* key : {"ShowTipsDialog", "ShowFavoriteTipsDialog", "Show5ButtonTipsDialog",
                                "ShowCautionDialog", "ShowAutoCorrectDialog_FromChk"})
            (void)OneClickStoredSettings::dontShow(map.value(QLatin1String(key)));
    } else {
        checkFileNames(*value);
        checkPushScanFileNames(*value);
        checkMailers(*value);
        checkMailPrograms(*value);
        checkLinks(*value);
        (void)OneClickStoredSettings::dontShow(*value);
    }
    return 0;
}
