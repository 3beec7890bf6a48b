/*
 * Ties a roster, its view and a list model together for one object's lifetime and makes that model
 * the current one. Both lookups read the roster directly, not the model.
 */
#include "ListNeighbours.h"

#include <QFileInfo>

WiredImageList::WiredImageList(mfpPicView* view)
    : list(0, &status, view)
    , listView(view)
{
    view->mSetRoster(&list);
    model.setPicView(view);
    SelectedImageList::setCurrent(&model);
}

WiredImageList::~WiredImageList()
{
    SelectedImageList::setCurrent(nullptr);
    model.setPicView(nullptr);
    // The view may hold another roster by now, which must stay; only this object's own is detached
    // before it is destroyed.
    if (listView->mGetRoster() == &list)
        listView->mSetRoster(nullptr);
}

QStringList WiredImageList::names()
{
    QStringList out;
    for (qint64 i = 0; i < list.numOfItems(); ++i)
        out << QFileInfo(list.path(i, true)).completeBaseName();
    return out;
}

PicData WiredImageList::listedRecord(const QString& path)
{
    const HandleLock<PicData> lock(*list.getPicDataH());
    for (const PicData& record : lock.records()) {
        if (record.path == path)
            return record;
    }
    return {};
}
