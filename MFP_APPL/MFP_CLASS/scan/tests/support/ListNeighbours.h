#pragma once

// The selected-image list as the browser keeps it, for the scan panel tests:
// the panel's pages added, inserted and removed by path, in order.

#include "PicViewNeighbours.h"
#include "PicData.h"
#include "Rosterkeep.h"
#include "mfpPicView.h"

#include <QStringList>

#include <cstdint>

class ListNeighbours final : public PicViewNeighbours {
public:
    explicit ListNeighbours(mfpPicView* view) : list(0, &status, view) { }
    void addImageToSelectedImageView(const PicData& record) override { list.addData(record); }
    void insertImageToSelectedImageView(const PicData& record, qint64 position) override
    {
        list.insertData(record, static_cast<std::int32_t>(position));
    }
    void removeImageFromSelectedImageView(const QString& path) override { list.deleteData(path); }
    Rosterkeep* selectedImageList() override { return &list; }
    PicView* selectedImageListPicView() override { return listView; }
    void updatePicData(const QString& path, const PicData&) override { updatedPaths << path; }

    // The listed files' names without their extensions, in order.
    QStringList names();

    std::int32_t status = 0;
    Rosterkeep list;
    QStringList updatedPaths;   // of the records the panel changed in the list
    PicView* listView = nullptr;  // the list's own view, when a test shows one
};
