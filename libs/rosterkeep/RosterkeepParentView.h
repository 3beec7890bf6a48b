#pragma once

// What a picture list asks of the view that owns it: the storage cache of
// the folder or card shown, through which a record's URL and path are
// resolved, and the removal of a record's tool-tip rectangle when the list
// is released. Main thread only.

#include <QtGlobal>

class CIntakery;

class RosterkeepParentView {
public:
    virtual ~RosterkeepParentView() = default;

    // The storage cache of the folder or card shown; nullptr when none.
    virtual CIntakery* mGetStorageCache() = 0;
    virtual void removeToolTip(qint64 tag) = 0;
};
