/*
 * Refreshes two memory-card slots in three stages that split the work between threads. A plan is
 * taken from the global record and the model, a read mounts and walks the cards on the basis of
 * that plan, and an install copies the outcome back into the global slots. The read stage touches
 * only the plan, its importers and its own result, so it can run on a worker while the other
 * stages stay on the main thread. A failed network mount comes back as a flag, and the caller then
 * asks for a second plan and reads again.
 */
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
    // The slot points at an importer owned here, so clearing the slot's pointer makes the next
    // call destroy that importer and build a new one. Nothing may still be reading into the old
    // one at that moment.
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
        // Only the server is compared, not the share, so the first listed volume of that server
        // wins. Entries without a root path are passed over because there is no folder to read.
        if (!volume.rootPath.isEmpty() && VolumeMonitor::serverName(volume.uri.toString()) == server)
            return QUrl::fromLocalFile(volume.rootPath);
    }
    return std::nullopt;
}

// `cancelled`, when given, is written on each call, so it is also reset to false. A volume that
// was mounted already (kVolOnLinErr) counts as success and is looked up in the list of mounted
// volumes.
std::optional<QUrl> mountOnce(const QString& urlText, bool* cancelled = nullptr)
{
    QString rootPath;
    const StatusCode status = VolumeMonitor::mountServerVolumeSync(QUrl(urlText), &rootPath);
    if (cancelled)
        *cancelled = status == kUserCanceledErr;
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

} // namespace

std::optional<QUrl> mfp_Util_MountNetworkCardDrive(const QString& urlText, const std::function<QString()>& retryURL)
{
    bool cancelled = false;
    if (auto volume = mountOnce(urlText, &cancelled))
        return volume;
    // A cancelled password window ends here, so the user is not asked again for a second URL.
    if (cancelled)
        return std::nullopt;
    const QString retry = retryURL ? retryURL() : QString();
    if (retry.isEmpty())
        return std::nullopt;
    return mountOnce(retry);
}

MemCardReadPlan mfp_Util_MemCardPlan()
{
    MFPGlobalRecord& g = gMFPGlobal;
    MemCardReadPlan plan;
    plan.cards[0].importer = ensureImporter(g.cardSlot1);
    plan.cards[1].importer = ensureImporter(g.cardSlot2);
    ModelDescription* model = g.modelDescription;
    // Local readers: the count opens the slots in order, so one card opens index 0 only and two
    // cards open both.
    if (!model || !model->isNetworkDriveAvailable()) {
        g.cardSlot1.url = QUrl();
        for (std::size_t i = 0; i < plan.cards.size(); ++i) {
            plan.cards[i].open = g.numMemCards >= std::int32_t(i + 1);
            plan.cards[i].productID = g.memCardProductIDs[i];
        }
        return plan;
    }
    // With no card the plan keeps an empty URL and two closed slots, so a read of it does nothing
    // and an install changes nothing.
    if (g.numMemCards < 1)
        return plan;
    plan.networkURL = model->getNetworkDriveURL();
    return plan;
}

std::optional<MemCardReadPlan> mfp_Util_MemCardRetryPlan(const MemCardReadPlan& plan)
{
    ModelDescription* model = gMFPGlobal.modelDescription;
    if (plan.networkURL.isEmpty() || !model)
        return std::nullopt;
    // The copy keeps the importers already chosen; only the URL differs.
    MemCardReadPlan retry = plan;
    retry.networkURL = model->retryMakeNetworkDriveURL(true);
    if (retry.networkURL.isEmpty())
        return std::nullopt;
    return retry;
}

MemCardReadResult mfp_Util_MemCardRead(const MemCardReadPlan& given)
{
    MemCardReadResult result;
    // Works on a copy because a successful mount opens slot 0 and sets its folder, while the
    // caller still needs its own plan unchanged for a retry.
    MemCardReadPlan plan = given;
    if (!plan.networkURL.isEmpty()) {
        // A failure is tried again with the model's next URL, which only the
        // main thread may ask for.
        const auto volume = mountOnce(plan.networkURL, &result.mountCancelled);
        // This is also true after a cancel, so callers must test mountCancelled as well before
        // they retry.
        result.mountFailed = !volume;
        if (volume) {
            plan.cards[0].open = true;
            plan.cards[0].folder = *volume;
        }
    }
    for (std::size_t i = 0; i < plan.cards.size(); ++i) {
        const MemCardReadPlan::Slot& slot = plan.cards[i];
        if (!slot.open || !slot.importer)
            continue;
        result.opened[i] = true;
        // An empty folder is what marks a local reader: the product id selects the device and the
        // importer reports the volume it found.
        if (slot.folder.isEmpty()) {
            QUrl volume;
            result.entries[i] = slot.importer->CardInit(QUrl(), 1, slot.productID, 1, 256, &volume, nullptr, 0);
            result.urls[i] = volume;
        } else {
            result.entries[i] = slot.importer->CardInit(slot.folder, 0, -1, 0, 4, nullptr, nullptr, 1);
            result.urls[i] = slot.folder;
        }
    }
    return result;
}

void mfp_Util_MemCardInstall(const MemCardReadResult& result)
{
    CardSlot* cards[2] = {&gMFPGlobal.cardSlot1, &gMFPGlobal.cardSlot2};
    for (std::size_t i = 0; i < 2; ++i) {
        // A slot that was not opened keeps its earlier count and folder, for example after a
        // failed mount.
        if (!result.opened[i])
            continue;
        cards[i]->entry = result.entries[i];
        cards[i]->url = result.urls[i];
    }
}

void mfp_Util_MemCardUpdate()
{
    const MemCardReadPlan plan = mfp_Util_MemCardPlan();
    MemCardReadResult result = mfp_Util_MemCardRead(plan);
    if (result.mountFailed && !result.mountCancelled) {
        // There is one retry at most, and its result replaces the first one whether or not its
        // mount worked.
        if (const auto retry = mfp_Util_MemCardRetryPlan(plan))
            result = mfp_Util_MemCardRead(*retry);
    }
    mfp_Util_MemCardInstall(result);
}
