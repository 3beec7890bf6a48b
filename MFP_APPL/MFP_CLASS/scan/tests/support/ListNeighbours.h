#pragma once

// The selected-image list as the browser keeps it, for the scan panel tests:
// a wired list model whose records are `list`, held by the list's view, so
// the panels' pages are added, inserted and removed by path, in order, as in
// the program.

#include "PicViewNeighbours.h"
#include "PicData.h"
#include "Rosterkeep.h"
#include "SelectedImageList.h"
#include "mfpPicView.h"

#include <QStringList>

#include <cstdint>

struct WiredImageList {
    explicit WiredImageList(mfpPicView* view);
    ~WiredImageList();
    WiredImageList(const WiredImageList&) = delete;
    WiredImageList& operator=(const WiredImageList&) = delete;

    // The listed files' names without their extensions, in order.
    QStringList names();
    // The list's copy of the record of `path`; a blank record when none.
    PicData listedRecord(const QString& path);

    std::int32_t status = 0;
    Rosterkeep list;
    SelectedImageList model;
    mfpPicView* listView;
};

class ListNeighbours final : public PicViewNeighbours, public WiredImageList {
public:
    explicit ListNeighbours(mfpPicView* view) : WiredImageList(view) { }
};
