#pragma once

// The two-part merge window: step 0 scans part 1, step 1 part 2, step 2
// lays part 2 over part 1, step 3 trims, and Next merges both part files
// into part 1's file and hands it back to the starter under part 1's page
// id, as if the scanner had delivered one page. Each starter keeps its own
// window for the life of the process. Main thread only.

#include "mfpMergePlatenry.h"

#include "Timer.h"

#include <QImage>
#include <QPointer>
#include <QRectF>
#include <QUrl>
#include <QWidget>

#include <functional>

#include <cstdint>

class QLabel;
class QPushButton;
class QScrollArea;
class mfpMergeWorkingView;

class mfpMergeWindowController : public QWidget {
    Q_OBJECT
public:
    explicit mfpMergeWindowController(QWidget* parent = nullptr);
    ~mfpMergeWindowController() override;

    // The window shown last; nullptr before the first and after a cancel.
    static mfpMergeWindowController* sharedInstance();
    // Runs on each window as it is made: the application connects its
    // signals there (tests install nothing).
    static void setWiring(std::function<void(mfpMergeWindowController&)> wiring);

    // Opens at step 0.
    void showWindow();
    mfpMergePlatenry& mergePlatenry() { return mPlatenry; }
    int currentStep() const { return mCurrentStep; }
    bool isMergeWindowCanceling() const { return mIsMergeWindowCanceling; }
    bool isScanning() const { return mIsScanning; }
    bool isFlipped() const { return mFlipped; }
    QUrl fixedImageFileURL() const { return mFixedURL; }
    QUrl movableImageFileURL() const { return mMovableURL; }

    // The buttons.
    void scan();
    void next();
    void back();
    void cancel();
    void rotate();
    void mAct_SwapImage();
    // Zoom mode (from step 2 on): the pair at a factor of its display size,
    // in a scrolled working view; fit mode: the pair fills the window.
    void mAct_ZoomIn();
    void mAct_ZoomOut();
    // The fit button: leaves fit mode at the fit scale, or fits again.
    void mAct_ZoomToFit();
    bool isZoomToFit() const { return mIsZoomToFit; }
    // The zoom factor; in fit mode the one that fits.
    float currentScale() const;

    QPushButton* backButton() const { return mBackButton; }
    QPushButton* nextButton() const { return mNextButton; }
    QPushButton* cancelButton() const { return mCancelButton; }
    QPushButton* rotateButton() const { return mRotateButton; }
    QPushButton* swapButton() const { return mSwapButton; }
    // The Scan button of the guide panel whose part is to be scanned next.
    QPushButton* scanButton() const;
    QPushButton* zoomInButton() const { return mZoomInButton; }
    QPushButton* zoomOutButton() const { return mZoomOutButton; }
    QPushButton* fitButton() const { return mFitButton; }
    QScrollArea* scrollView() const { return mScrollView; }
    mfpMergeWorkingView* workingView() const { return mWorkingView; }

    // The parts in the working view, y upwards (fit mode).
    QRectF part1Rect() const { return mPart1; }
    QRectF part2Rect() const { return mPart2; }
    QRectF moveLimit() const { return mMoveLimit; }
    QRectF trimFrame() const { return mTrimFrame; }
    QRectF trimLimit() const { return mTrimLimit; }
    // A dragged part 2, kept inside the move limit.
    void movePart2To(const QRectF& proposed);
    // A trimming frame the user dragged; false when refused (too small).
    bool setTrimFrame(const QRectF& frame);
    QSizeF trimMinimum() const { return mTrimMinimum; }
    // Part 1 covers part 2 where they overlap.
    void setFixedImageViewFront(bool front);

    QImage fixedImage() const { return mFixedImage; }
    QImage movableImage() const { return mMovableImage; }
    bool fixedRotated() const { return mFixedRotated; }
    bool movableRotated() const { return mMovableRotated; }
    bool fixedImageViewFront() const { return mFixedFront; }

    void setAllButtonsEnabled(bool enabled);
    void updateUI();
    // The part of the working view the pictures and the guides take.
    QRectF workingArea() const;

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

signals:
    // The main menu's menus off (false) while the window is open, and on
    // again (true) half a second after it closed.
    void mainMenuEnableRequested(bool enable);

private:
    void scanComplete();
    void closeScanner();
    void setAllButtonsEnabledEvent();
    bool windowShouldClose();
    void finishMerge();
    void endWindow();
    void layoutParts(bool keepRatios);
    void resetParts();
    void deletePartFile(const QUrl& url, bool scannedHere);
    void setFitMode(bool fit);
    void zoomTo(float factor);
    void fitImageView();
    void updateZoomUI();
    QSizeF savedPairSize() const;

    mfpMergePlatenry mPlatenry;
    mfpMergeWorkingView* mWorkingView = nullptr;
    QLabel* mGuideText = nullptr;
    QLabel* mStepText = nullptr;
    QPushButton* mBackButton = nullptr;
    QPushButton* mNextButton = nullptr;
    QPushButton* mCancelButton = nullptr;
    QPushButton* mRotateButton = nullptr;
    QPushButton* mSwapButton = nullptr;
    QPushButton* mZoomInButton = nullptr;
    QPushButton* mZoomOutButton = nullptr;
    QPushButton* mFitButton = nullptr;
    QScrollArea* mScrollView = nullptr;

    int mCurrentStep = 0;
    QUrl mFixedURL;
    QUrl mMovableURL;
    std::int32_t mFixedImageID = 0;
    bool mHasFixedImageSpec = false;
    bool mHasMovableImageSpec = false;
    int mOriginType = 0;
    bool mFlipped = false;
    bool mIsScanning = false;
    bool mIsMergeWindowCanceling = false;
    bool mClosingApproved = false;

    QImage mFixedImage;
    QImage mMovableImage;
    bool mFixedRotated = false;
    bool mMovableRotated = false;
    bool mFixedFront = false;
    bool mIsZoomToFit = true;
    float mCurrentScale = 1.0f;
    // Part 2's place relative to the pair rectangle, in either mode.
    QPointF mRatios {0.5, 0};
    QRectF mPart1;
    QRectF mPart2;
    QRectF mMoveLimit;
    QRectF mTrimLimit;
    QRectF mTrimFrame;
    QSizeF mTrimMinimum;
    TimerHandle mEnableTimer;
};
