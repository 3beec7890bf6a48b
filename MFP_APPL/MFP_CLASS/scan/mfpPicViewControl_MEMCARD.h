#pragma once

// The memory-card panel: the browser's source panel of the memory-card view.
// It shows the pictures of the card in slot 1, or of either slot with two
// readers, as one grid per slot, sorted by shooting date and grouped by
// date, and keeps the card's date tree in step. The cards are read on a
// worker (the folder walk of a card can take long); the grids get the
// result on the main thread. The idle tick notices a card taken out of the
// shown slot: one alert, then the browser leaves for the auto-scan view.
// Main thread only, except the card read.

#include "mfpPicViewControl.h"
#include "mfpUtilCard.h"

#include "Timer.h"

#include <QStringList>
#include <QVariantMap>

#include <cstdint>
#include <future>
#include <memory>
#include <optional>

struct MemCardReadResult;
class QLabel;
class QSlider;
class QWidget;
class mfpPicScrollView;
class mfpPicView;
class mfpPopUpButton;
class mfpStaticTextButton;

class mfpPicViewControl_MEMCARD : public mfpPicViewControl {
public:
    // How often the main thread looks whether the card read has finished.
    static constexpr qint64 kReadCheckMs = 50;
    static constexpr int kSliderMin = 0;
    static constexpr int kSliderMax = 4;

    // The views of the panel; any but the two grids may be missing.
    struct Views {
        mfpPicView* gridMain = nullptr;
        mfpPicView* gridSub = nullptr;
        QWidget* scrollMain = nullptr;
        QWidget* scrollSub = nullptr;
        QWidget* readingView = nullptr;
        QLabel* readingMessage = nullptr;
        mfpPopUpButton* sortPopUp = nullptr;
        QSlider* sizeSlider = nullptr;
        mfpStaticTextButton* allSelect = nullptr;
        mfpStaticTextButton* allUnselect = nullptr;
        mfpStaticTextButton* colorCorrect = nullptr;
        mfpStaticTextButton* zoom = nullptr;
        mfpStaticTextButton* flushCache = nullptr;
        mfpStaticTextButton* zoomIn = nullptr;
        mfpStaticTextButton* zoomOut = nullptr;
    };

    // Wakes the panel on `views` (not owned).
    explicit mfpPicViewControl_MEMCARD(const Views& views);
    ~mfpPicViewControl_MEMCARD() override;

    // The panel's root view with both grids, the reading view and the tools,
    // made in `parent`; `views` gets its parts.
    static QWidget* makeView(QWidget* parent, Views* views);

    bool mModeStart() override;
    // Prepares the view and starts reading the cards.
    void mShowInit() override;
    void mPrepareContents();
    // Lists the cards read into the grids.
    void mExecute();
    // Shows slot 2 (`sub`) or slot 1; slot 2 needs two readers and its importer.
    void mFlushCache(bool sub);
    void mActChangeViewCard(bool sub);
    // Refresh: the cards are read again and the first picture selected.
    void mAct_FlushCache(bool all) override;
    mfpStaticTextButton* mGetColorCorrectButton() const override { return v.colorCorrect; }
    void mAct_Sort(std::int32_t index);
    void mSetupDateJumpPop(std::int32_t sortKind);
    // The date tree's choice; a missing month or day is 0 or less.
    void mAct_JumpToDate(std::int32_t year, std::int32_t month, std::int32_t day);
    // The date group a tree choice jumps to: the number of the groups
    // ("yyyy/MM/dd", in the grid's order) before the chosen period's start
    // (oldest first) or after its end (newest first).
    static qint64 dateJumpGroup(const QStringList& dateTexts, std::int32_t sortKind, std::int32_t year,
        std::int32_t month, std::int32_t day);
    void mAct_SizeSlider();
    void mAct_ZoomIn();
    void mAct_ZoomOut();
    void mIdle() override;
    bool mModeEnd() override;
    void mDeleteCardObjects();
    void mHideEnd() override;
    bool mQuitEnd() override;
    void mMaintainButtons();
    void mSetAllSelectUnselectButtonsEnabled(bool enabled);
    void mAct_OpenSprFolder();

    bool mGetViewSubCard() const { return mViewSubCard; }
    qint64 mGetNumOfItem() const;
    std::int32_t sortKindMain() const { return mSortKindMain; }
    std::int32_t separateMode() const { return mSeparateModeMemCard; }
    QStringList dateJumpTexts() const { return mDateJumpArray; }
    QString readingMessageKey() const { return mReadingMessageKey; }
    bool isReadingCards() const { return mReading.valid(); }
    // Tests: blocks until the card read started last has finished its walk;
    // its result still arrives through the timer.
    void waitForCardReadForTest();

private:
    mfpPicView* shownGrid() const;
    QWidget* shownScrollView() const;
    void startCardRead();
    void cardReadChecked();
    void cardReadFinished(const MemCardReadResult& result);
    void setReadingMessage(const QString& key);
    void showReadingView(bool show);
    void setSliderStuffEnabled(bool enabled);
    void showEmptyCard();
    // Every tool off; Refresh as asked.
    void disableTools(bool refreshEnabled);
    void mExecuteBrowserView();
    std::int32_t shownSortKind() const;
    bool hasTwoReaders() const;

    Views v;
    bool mViewSubCard = false;
    std::int32_t mSortKindMain = 0;
    std::int32_t mSortKindSub = 0;
    std::int32_t mSeparateModeMemCard = 0;
    std::int32_t mCurrentFocusedItem = -1;
    QStringList mDateArray;
    QStringList mDateJumpArray;
    bool mSelectFirstItem = false;
    QString mReadingMessageKey;
    // The card read in progress: its walk on a worker, and the timer that
    // hands its result to the main thread.
    std::future<void> mReading;
    std::shared_ptr<MemCardReadResult> mReadResult;
    std::optional<MemCardReadPlan> mReadPlan; // kept while the drive may be tried again
    void startRead(const MemCardReadPlan& plan);
    TimerHandle mReadCheck;
    bool mShown = false;
};
