#include "HistoryViewMgr.h"

#include "HistoryManager.h"

bool HistoryViewMgr::addItem(const QString& path, const QString& type, const QString& source)
{
    return HistoryManager::historyManager().addItem(path, type, source);
}
