#pragma once

// The film scan panel: the browser's source panel in its film view. It is
// the document panel's twin (views, tools, slider, sort and Clear are the
// document panel's own) and brings its own scan: the film record's settings,
// the free-space question, one scan through the film adapter, every frame
// filed as a photograph and handed to both scan panels, the end of a scan
// with the offer to scan more, and the failure display. Main thread only.

#include "FilmScanRules.h"
#include "mfpPicViewControl_BOOK.h"

#include <QImage>
#include <QRectF>
#include <QString>
#include <QUrl>

#include <cstdint>
#include <deque>
#include <functional>

class mfpPicView;

class mfpPicViewControl_FILM : public mfpPicViewControl_BOOK {
public:
    explicit mfpPicViewControl_FILM(mfpPicView* grid);
    ~mfpPicViewControl_FILM() override;

    static mfpPicViewControl_FILM* sgThisFileViewController();
    // The scanner callback handed to CPlatenry::Scan.
    static int mfpFILMScanCallback(int pageIndex, int event, void* param, void* context);

    bool mModeStart() override;
    bool mModeStart(std::int32_t) override { return mModeStart(); }
    void mShowInit() override;
    void mShowInit(std::int32_t) override { mShowInit(); }
    bool mModeEnd() override { return true; }

    void mInitialySetUp(std::int32_t mode, bool reset = true) override;
    void mSetScanInfo() override;
    void mAct_ScanSettingDlog() override;
    void mAct_ScanStart(const QString& sender = QString()) override;

    int scanCallback(int pageIndex, int event, void* param);
    // Files, dates and shows one frame; the thumbnail's status.
    std::int16_t mPerformScanXferFinish(const QUrl& url, std::int32_t pageID, std::int32_t lightPath);
    void mSetScannedImage(const QImage& image, std::int32_t imageID, const QUrl& url) override;
    void mAfterLaunchingVexlor(std::int32_t status, void* param) override;
    void mIdle() override;
    void mDeactiveModeStart() override;
    // The driver box: the third step and the closing note's frame follow it.
    void mAct_ChangeScanMode() override;
    // The closing note's frame when it takes the size of `wanted`.
    QRectF getGuideRect(const QRectF& wanted) const;

    // Whether the model's film source is a film adapter unit.
    void setFilmAdapterUnitQuestion(std::function<bool()> question) { mAdapterUnit = std::move(question); }

protected:
    BookScanRules::Guidance emptyGuidance() const override;
    void pushSheetTypeChange(CPlatenry& device, std::int64_t sheetType) override;

private:
    struct DeferredFrame {
        QUrl url;
        std::int32_t pageID = 0;
        std::int32_t lightPath = 0;
    };

    bool filmAdapterUnit() const;
    // The slider takes the thumbnail size of the global record, uncounted.
    void takeThumbnailSize();
    void bindArrivedFrames();
    void mScanContinueDialog();

    std::deque<DeferredFrame> mDeferredFrames;
    std::function<bool()> mAdapterUnit;
    // The closing note starts in its wide frame.
    QRectF mClosingNoteFrame = FilmScanRules::kClosingNoteWideFrame;
};
