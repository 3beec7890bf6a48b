#include "Startwick.h"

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
