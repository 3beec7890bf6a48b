#include "mfpUtilCard.h"

#include "CIntakery.h"
#include "MFPGlobalRecord.h"
#include "ModelDescription.h"
#include "VolumeMonitor.h"

#include <memory>

namespace {

// Importers made here when the core has not made them; they live as long
// as the process, as the core's do.
CIntakery* ensureImporter(CardSlot& slot)
{
    static std::unique_ptr<CIntakery> owned[2];
    if (!slot.importer) {
        auto& holder = &slot == &gMFPGlobal.cardSlot1 ? owned[0] : owned[1];
        holder = std::make_unique<CIntakery>();
        slot.importer = holder.get();
    }
    return slot.importer;
}

// The mounted volume of the drive's server, matched by the upper-cased
// server name of the volume's URL.
std::optional<QUrl> mountedVolumeOf(const QString& urlText)
{
    const QString server = VolumeMonitor::serverName(urlText);
    if (server.isEmpty())
        return std::nullopt;
    for (const VolumeMonitor::MountedVolume& volume : VolumeMonitor::mountedVolumes()) {
        if (!volume.rootPath.isEmpty() && VolumeMonitor::serverName(volume.uri.toString()) == server)
            return QUrl::fromLocalFile(volume.rootPath);
    }
    return std::nullopt;
}

std::optional<QUrl> mountOnce(const QString& urlText)
{
    QString rootPath;
    const StatusCode status = VolumeMonitor::mountServerVolumeSync(QUrl(urlText), &rootPath);
    if (status == kNoErr) {
        // A volume mounted just now goes to the importer in this same refresh.
        if (!rootPath.isEmpty())
            return QUrl::fromLocalFile(rootPath);
        return mountedVolumeOf(urlText);
    }
    if (status == kVolOnLinErr)
        return mountedVolumeOf(urlText);
    return std::nullopt;
}

void openLocalCard(CardSlot& slot, std::int32_t productID)
{
    QUrl volume;
    slot.entry = std::int16_t(ensureImporter(slot)->CardInit(QUrl(), 1, productID, 1, 256, &volume, nullptr, 0));
    slot.url = volume;
}

} // namespace

std::optional<QUrl> mfp_Util_MountNetworkCardDrive(const QString& urlText, const std::function<QString()>& retryURL)
{
    if (auto volume = mountOnce(urlText))
        return volume;
    const QString retry = retryURL ? retryURL() : QString();
    if (retry.isEmpty())
        return std::nullopt;
    return mountOnce(retry);
}

void mfp_Util_MemCardUpdate()
{
    MFPGlobalRecord& g = gMFPGlobal;
    ensureImporter(g.cardSlot1);
    ensureImporter(g.cardSlot2);
    ModelDescription* model = g.modelDescription;
    if (!model || !model->isNetworkDriveAvailable()) {
        g.cardSlot1.url = QUrl();
        if (g.numMemCards >= 1)
            openLocalCard(g.cardSlot1, g.memCardProductIDs[0]);
        if (g.numMemCards >= 2)
            openLocalCard(g.cardSlot2, g.memCardProductIDs[1]);
        return;
    }
    if (g.numMemCards < 1)
        return;
    const auto volume = mfp_Util_MountNetworkCardDrive(
        model->getNetworkDriveURL(), [model] { return model->retryMakeNetworkDriveURL(true); });
    if (!volume)
        return;
    g.cardSlot1.entry = std::int16_t(g.cardSlot1.importer->CardInit(*volume, 0, -1, 0, 4, nullptr, nullptr, 1));
    g.cardSlot1.url = *volume;
}
