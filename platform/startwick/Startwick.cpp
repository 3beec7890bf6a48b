#include "Startwick.h"

#include "DesktopLaunchEntry.h"
#include "ModelDescription.h"
#include "ProcessLauncher.h"

#include <QFileInfo>
#include <QUrl>

Startwick::Startwick() = default;

Startwick::~Startwick() = default;

bool Startwick::initializeAppInfo(ModelDescription* database)
{
    modelDescription = database;
    return modelDescription != nullptr;
}

int Startwick::mLaunchQrvWithManual(const QString& appPath, const QString& manual, const QString& anchorName)
{
    const QFileInfo file(manual);
    if (manual.isEmpty() || !file.isFile())
        return -43;
    QUrl url = QUrl::fromLocalFile(file.absoluteFilePath());
    if (!anchorName.isEmpty())
        url.setFragment(anchorName);
    const QString viewer = appPath.isEmpty() ? QStringLiteral("xdg-open") : appPath;
    return ProcessLauncher::shared().startDetached(viewer, {url.toString(QUrl::FullyEncoded)}) ? 0 : -1;
}

void Startwick::setCoApplication(int code, const CoApplication& application)
{
    applications.insert(code, application);
}

void Startwick::setApplInfo(FourCharCode creator, const ApplInformation& information)
{
    applInfos.insert(creator, information);
}

bool Startwick::getApplInfoByCreator(FourCharCode creator, ApplInformation* information) const
{
    const auto found = applInfos.constFind(creator);
    if (found == applInfos.constEnd())
        return false;
    if (information)
        *information = *found;
    return true;
}

namespace {

const QString kMailtoScheme = QStringLiteral("x-scheme-handler/mailto");

} // namespace

std::int32_t Startwick::mailKindForEntryFile(const QString& path)
{
    // FNV-1a of the file name, kept positive: -1 stays "no mail program".
    std::uint32_t hash = 2166136261u;
    for (const char byte : QFileInfo(path).fileName().toUtf8()) {
        hash ^= std::uint8_t(byte);
        hash *= 16777619u;
    }
    return std::int32_t(hash & 0x7fffffffu);
}

void Startwick::updateMailApplInfo(ModelDescription* database)
{
    if (database)
        modelDescription = database;
    QStringList files;
    const QStringList entries = desktopEntryFiles();
    for (const QString& path : entries) {
        const std::optional<DesktopLaunchEntry> entry = DesktopLaunchEntry::read(path);
        if (entry && entry->mimeTypes.contains(kMailtoScheme))
            files.append(path);
    }
    if (modelDescription) {
        // The model names its mail programs by their desktop-entry file.
        for (const ModelApplication& application : modelDescription->getMailApplicationList()) {
            for (const QString& path : entries) {
                if (!files.contains(path) && !application.fileName.isEmpty()
                    && QFileInfo(path).completeBaseName() == QFileInfo(application.fileName).completeBaseName())
                    files.append(path);
            }
        }
    }
    if (mMailApplH.resize(0) != kNoErr)
        return;
    for (const QString& path : files) {
        MailApplEntry record{};
        record.inUse = 1;
        record.kind = mailKindForEntryFile(path);
        record.available = DesktopLaunchEntry::read(path).has_value() ? 1 : 0;
        record.url = ObjectTable::shared().internString(path);
        mMailApplH.append(record);
    }
}

std::optional<DesktopLaunchEntry> Startwick::mailClientForKind(std::int32_t kind) const
{
    if (kind == -1)
        return std::nullopt;
    for (const MailApplEntry& record : mMailApplH.values()) {
        if (record.inUse && record.available && record.kind == kind)
            return DesktopLaunchEntry::read(ObjectTable::shared().string(record.url));
    }
    return std::nullopt;
}
