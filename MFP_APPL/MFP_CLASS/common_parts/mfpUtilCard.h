#pragma once

// The refresh of the two memory-card slots, from the local card readers or
// from the network card drive. Main thread only.

#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

// Opens the cards again: from the local card readers, or from the network
// card drive, which is mounted first (asking for credentials through the
// volume layer's prompt). The card-slot importers are made when missing.
void mfp_Util_MemCardUpdate();
// The network drive's volume: `urlText` mounted, or found among the mounted
// volumes when it was mounted already; on failure `retryURL` is asked once
// for another URL text. nullopt when neither gives a volume.
std::optional<QUrl> mfp_Util_MountNetworkCardDrive(const QString& urlText, const std::function<QString()>& retryURL);
