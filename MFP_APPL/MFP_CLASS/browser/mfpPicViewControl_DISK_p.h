#pragma once

// What the computer panel's source files share: the browser objects it
// reaches directly, its control limits and the history list's file order.

#include "BrowserController.h"
#include "BrowserPicViewNeighbours.h"
#include "DiskPanelRules.h"
#include "HistoryViewMgr.h"
#include "MFPPCInfoManager.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <QWidget>

namespace DiskPanelPrivate {

// The panel lives in the browser's own area, so it reaches the browser's
// object directly rather than through the registered interface.
inline BrowserPicViewNeighbours& browserSide()
{
    return BrowserPicViewNeighbours::sharedNeighbours();
}

// The browser window's selected-image lists.
inline SelectedImageList& diskSelectedImages()
{
    return BrowserController::sharedBrowserController().selectedImages();
}

inline constexpr int kSliderMin = 0;
inline constexpr int kSliderMax = 4;
inline constexpr int kEasySearchLimit = 64;

using CountingPaused = MFPPCInfoManager::CountingPaused;

inline void setEnabled(QWidget* widget, bool enabled)
{
    if (widget)
        widget->setEnabled(enabled);
}

// The files of the history list in the order the grid walks it: every date
// entry's children, type by type and source by source.
inline void collectHistoryPaths(const QVariant& item, QStringList* paths)
{
    const QVariantMap entry = item.toMap();
    const QVariantList children = entry.value(QString::fromLatin1(historyDataSourceChildrenKey)).toList();
    if (entry.contains(QString::fromLatin1(historyDataSourceDateKey))) {
        for (const QVariant& child : children)
            paths->append(child.toString());
        return;
    }
    for (const QVariant& child : children)
        collectHistoryPaths(child, paths);
}

inline QStringList historyPaths(const QVariantList& list)
{
    QStringList paths;
    for (const QVariant& item : list)
        collectHistoryPaths(item, &paths);
    return paths;
}

} // namespace DiskPanelPrivate
