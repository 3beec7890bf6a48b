#include "Startwick.h"

#include "DesktopEntry.h"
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

std::optional<DesktopLaunchEntry> Startwick::launchEntryAt(const QString& path)
{
    const std::optional<DesktopEntry::Application> application = DesktopEntry::applicationForPath(path);
    if (!application)
        return std::nullopt;
    return DesktopLaunchEntry::read(application->entryPath);
}

QStringList Startwick::openArguments(const DesktopLaunchEntry& entry, const QStringList& files)
{
    QList<QUrl> urls;
    for (const QString& file : files)
        urls.append(QUrl::fromLocalFile(file));
    QStringList words = entry.arguments(files, urls);
    // The same words without files: the line names none, so they follow at
    // the end rather than being lost.
    if (!words.isEmpty() && !files.isEmpty() && words == entry.arguments({}, {}))
        words += files;
    return words;
}

int Startwick::startWith(const QString& launchPath, const QStringList& files)
{
    if (launchPath.isEmpty())
        return -43;
    QStringList words;
    if (const std::optional<DesktopLaunchEntry> entry = launchEntryAt(launchPath))
        words = openArguments(*entry, files);
    else if (!launchPath.endsWith(QLatin1String(".desktop")))
        words = QStringList {launchPath} + files;
    if (words.isEmpty())
        return -43;
    const QString program = words.takeFirst();
    return ProcessLauncher::shared().startDetached(program, words) ? 0 : -1;
}

int Startwick::sendOpenDocument(int code, const QStringList& files) const
{
    const CoApplication application = applications.value(code);
    if (!application.installed)
        return -43;
    return startWith(application.launchPath, files);
}
