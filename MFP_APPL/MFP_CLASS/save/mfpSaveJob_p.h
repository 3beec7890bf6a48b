#pragma once

// What the save job's source files share: the records' folder form and the
// pictures of the job's list.

#include "Rosterkeep.h"

#include <QString>

namespace SaveJobPrivate {

// The folder's path without its trailing "/" (the root stays "/").
inline QString folderPath(const QString& withSlash)
{
    return withSlash.size() > 1 && withSlash.endsWith(QLatin1Char('/')) ? withSlash.chopped(1) : withSlash;
}

// The record at `index` of the list's block, in place; nullptr out of range.
// Records stay where they are while the list does not grow or shrink.
inline PicData* pictureAt(Rosterkeep* list, qint64 index)
{
    Handle<PicData>* block = list ? list->getPicDataH() : nullptr;
    if (!block || index < 0 || index >= qint64(block->size()))
        return nullptr;
    HandleLock<PicData> locked(*block);
    return &locked[std::size_t(index)];
}

} // namespace SaveJobPrivate
