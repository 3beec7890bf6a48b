#pragma once

// The refresh of the two memory-card slots, from the local card readers or
// from the network card drive. Main thread only, except
// mfp_Util_MemCardRead, which is the part a worker runs: it mounts the
// network drive too, so a slow server or its password question never holds
// the main thread.

#include <QString>
#include <QUrl>

#include <array>
#include <cstdint>

#include <functional>
#include <optional>

class CIntakery;

// What one refresh reads, slot by slot: the importer and either the folder
// of the network drive's volume or the product id of the local reader.
struct MemCardReadPlan {
    struct Slot {
        CIntakery* importer = nullptr;
        bool open = false;
        QUrl folder; // the network drive's volume; empty for a local reader
        std::int32_t productID = -1;
    };
    std::array<Slot, 2> cards;
    // The network drive's URL text, mounted by the read into slot 1; empty
    // for local readers.
    QString networkURL;
};

struct MemCardReadResult {
    std::array<qint64, 2> entries {-1, -1};
    std::array<QUrl, 2> urls;
    std::array<bool, 2> opened {false, false};
    // The network drive's URL did not mount: the model's next URL may.
    bool mountFailed = false;
    // The user cancelled the drive's password window: no other URL is tried.
    bool mountCancelled = false;
};

// Main thread: the importers made when missing and the network drive's
// URL; nothing is mounted or read yet.
MemCardReadPlan mfp_Util_MemCardPlan();
// Main thread, after a read whose mount failed: `plan` with the model's next
// drive URL, or nullopt when there is none.
std::optional<MemCardReadPlan> mfp_Util_MemCardRetryPlan(const MemCardReadPlan& plan);
// Any thread: mounts the network drive of `plan` and walks the cards into
// their importers (which nothing else may fill meanwhile). A password the
// server asks for goes through the volume layer's prompt on this thread.
MemCardReadResult mfp_Util_MemCardRead(const MemCardReadPlan& plan);
// Main thread: the slots of the cards read take their counts and folders.
void mfp_Util_MemCardInstall(const MemCardReadResult& result);

// Opens the cards again: from the local card readers, or from the network
// card drive, which is mounted first (asking for credentials through the
// volume layer's prompt). The card-slot importers are made when missing.
void mfp_Util_MemCardUpdate();
// The network drive's volume: `urlText` mounted, or found among the mounted
// volumes when it was mounted already; on failure `retryURL` is asked once
// for another URL text. nullopt when neither gives a volume.
std::optional<QUrl> mfp_Util_MountNetworkCardDrive(const QString& urlText, const std::function<QString()>& retryURL);
