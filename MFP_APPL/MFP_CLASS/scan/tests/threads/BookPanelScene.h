#pragma once

// The document scan panel as the scan tests on the virtual scanner set it
// up: on a grid in a scroll view, with the selected-image list beside it,
// scanning tessaro:mfp-a4 from the platen at 75 dpi without asking about
// free space or more pages. The destructor ends the panel before the roster
// and the neighbours it uses.

#include "mfpPicViewControl_BOOK.h"

#include "CPlatenry.h"
#include "ListNeighbours.h"
#include "MFPGlobalRecord.h"
#include "PicViewNeighbours.h"
#include "PicData.h"
#include "PlatformPaths.h"
#include "Rosterkeep.h"
#include "mfpPicScrollView.h"
#include "mfpPicView.h"

#include <memory>

struct BookPanelScene {
    BookPanelScene()
    {
        gMFPGlobal.scanner = &scanner;
        // The scanner layer deletes pages only inside the work folder.
        gMFPGlobal.scanTempDir.pathNSStr = PlatformPaths::tempDir() + QStringLiteral("/scantemp");
        gMFPGlobal.thumbnailSizeLevel = 1;
        PicViewNeighbours::setCurrent(&neighbours);
        scroll.resize(480, 360);
        grid->resize(480, 360);
        scroll.setGrid(grid);
        scroll.show();
        panel = std::make_unique<mfpPicViewControl_BOOK>(grid);
        questions.freeBytes = [](const QString&) { return qint64(10'000'000'000); };
        questions.continueScanning = [] { return false; };
        questions.dataSource = [](std::int32_t) { return QStringLiteral("tessaro:mfp-a4"); };
        panel->setQuestions(questions);
        panel->mModeStart(0);
        ScanPref& pref = *panel->mGetScanPrefPtr();
        pref.sheetType = 0;
        pref.typeInfo[0].numResolusions = 2;
        pref.typeInfo[0].resolution = 75;
    }
    ~BookPanelScene()
    {
        panel.reset();
        mfpPicViewControlScan::mReleaseRoster();
        PicViewNeighbours::setCurrent(nullptr);
        gMFPGlobal.scanner = nullptr;
        gMFPGlobal.scanTempDir.pathNSStr.clear();
    }
    BookPanelScene(const BookPanelScene&) = delete;
    BookPanelScene& operator=(const BookPanelScene&) = delete;

    ScanTypeInfo& type(std::int64_t sheetType = 0) { return panel->mGetScanPrefPtr()->typeInfo[sheetType]; }

    // What the panel asks; a test changes them and sets them again.
    mfpPicViewControl_BOOK::Questions questions;
    CPlatenry scanner;
    mfpPicView listView;
    ListNeighbours neighbours {&listView};
    mfpPicScrollView scroll;
    mfpPicView* grid = new mfpPicView;   // owned by the scroll view
    std::unique_ptr<mfpPicViewControl_BOOK> panel;
};
