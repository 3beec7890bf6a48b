// The classify button and the automatic classification run of the category
// view.

#include "MFPExtendedPicView.h"

#include "ImageCustomButton.h"
#include "ImageNamed.h"
#include "LocalizedString.h"
#include "MFPIndexManager.h"
#include "MFPPCInfoManager.h"
#include "MFPPCInfoNames.h"
#include "PicViewNeighbours.h"
#include "Rosterkeep.h"
#include "mfpProgressSheetDelegate.h"

#include <QDialog>
#include <QLoggingCategory>
#include <QPushButton>
#include <QTimer>

// Places the classify button on the unclassified bar and leads a run from the click to its closing
// notice. The click copies the unclassified paths into _listArray and shows the start notice,
// whose answer enters mAutoClassificationBody; that hands the run its steps. After each picture
// updatePicView regroups the view and says whether to go on, and the last step stores the counts
// and shows the end notice. _listArray and the counts must last until that notice, and mouse
// clicks, refused from the click on, are accepted again on each way out.
Q_DECLARE_LOGGING_CATEGORY(lcCategoryFiling)

MFPExtendedPicView::MFPExtendedPicView(QWidget* parent) : mfpPicView(parent)
{
    _arrowDownIcn = imageNamed(QStringLiteral("Arrow_Down"));
    _arrowSideIcn = imageNamed(QStringLiteral("Arrow_Side"));
    _classificationButton = new ImageCustomButton(QStringLiteral("Btn_A"), this);
    _classificationButton->setObjectName(QStringLiteral("classificationButton"));
    _classificationButton->setText(LocalizedString(QStringLiteral("IDS_CATEGORY_MSG_18")));
    _classificationButton->resize(int(kClassificationButtonWidth), int(kClassificationButtonHeight));
    // The enabled state also decides visibility: outside show-all mode updateClassificationButton
    // shows the button only while it is enabled.
    _classificationButton->setEnabled(false);
    _classificationButton->hide();
    connect(_classificationButton, &QAbstractButton::clicked, this,
        [this] { mClassifyUnclassificationIDXCategoryItems(); });
}

MFPExtendedPicView::~MFPExtendedPicView()
{
    // The worker may be inside a picture: it finishes that one alone and
    // calls no step of this view again.
    if (mRun && mRun->isActive()) {
        mRun->cancel();
        // Its steps will find no view: the sheet is closed here.
        if (mfpProgressSheetDelegate* sheet = mfpProgressSheetDelegate::currentSheetDelegate())
            sheet->mAct_End();
    }
}

bool MFPExtendedPicView::isClassificationButtonShown() const
{
    return _classificationButton && !_classificationButton->isHidden();
}

void MFPExtendedPicView::mAddClassificationButton()
{
    if (!_classificationButton)
        return;
    _classificationButton->setToolTip(LocalizedString(QStringLiteral("IDS_CATEGORY_MSG_41")));
    if (_classificationButton->isHidden()) {
        _classificationButton->show();
        // Placed only on the change from hidden to shown; while it stays visible, each new row
        // layout and the size slider move it.
        mSetFrameOriginOfClassificationButton();
    }
}

void MFPExtendedPicView::mRemoveClassificationButton()
{
    if (!_classificationButton)
        return;
    _classificationButton->setToolTip(QString());
    _classificationButton->hide();
}

void MFPExtendedPicView::updateClassificationButton()
{
    if (!_classificationButton)
        return;
    // Three cases: outside the category view or in a scan view the button goes; in show-all mode
    // it stays even when disabled; otherwise it needs to be enabled.
    if (mSeparateMode != kSeparateCategory || mIsScanView)
        mRemoveClassificationButton();
    else if (_isAllCategoryShow || _classificationButton->isEnabled())
        mAddClassificationButton();
    else
        mRemoveClassificationButton();
}

QRectF MFPExtendedPicView::mGetRectInClassificationButton() const
{
    qreal top = 0;
    if (mSeparateMode != kSeparateCategory || !barTop(kUnclassifiedIndex, &top, nullptr))
        return {};
    // In a view 800 wide the button starts at 800 - 18 - 120 = 662 and ends at 782. In a bar 24
    // high it sits (24 - 20) / 2 = 2 above the bar's bottom. The rows are read without a lock
    // here; mSetFrameOriginOfClassificationButton holds it around the call.
    const qreal bottom = top - _labelHeight;
    return QRectF(width() - 18 - kClassificationButtonWidth,
        bottom + (_labelHeight - kClassificationButtonHeight) / 2, kClassificationButtonWidth,
        kClassificationButtonHeight);
}

void MFPExtendedPicView::mSetFrameOriginOfClassificationButton()
{
    if (!_classificationButton)
        return;
    QRectF frame;
    {
        // Covers only the measuring; the lock is released before setGeometry, so no widget work
        // happens under it.
        const std::scoped_lock lock(_viewKeepLock);
        frame = mGetRectInClassificationButton();
    }
    if (frame.isEmpty()) {
        // Without an unclassified bar the button shrinks to nothing but is not hidden, so
        // isClassificationButtonShown can still be true.
        _classificationButton->setGeometry(0, 0, 0, 0);
        return;
    }
    _classificationButton->setGeometry(viewRect(frame).toRect());
}

void MFPExtendedPicView::mSizeSliderAct(std::optional<std::int32_t> sender, bool updateDatePop, bool forJumpAction)
{
    // The grid goes first, because the button is measured from the rows as they stand after this
    // call.
    mfpPicView::mSizeSliderAct(sender, updateDatePop, forJumpAction);
    mSetFrameOriginOfClassificationButton();
}

void MFPExtendedPicView::mClassifyUnclassificationIDXCategoryItems()
{
    MFPPCInfoManager::cuntUPPCInfo(QString::fromLatin1(PCInfo::kClassifyImages), 1);
    const IDXCategoryGroup* unclassified = findGroup(kUnclassifiedIndex);
    if (!unclassified || unclassified->list.isEmpty())
        return;
    // A run still ending (its result notice up) keeps the button to itself.
    if (mRun && mRun->isActive())
        return;
    // Refused before the notice appears, so nothing can be clicked in between. Every way out has
    // to undo this: mAutoClassificationBody when the notice was cancelled, endAutoClassification
    // after a run.
    PicViewNeighbours::current().setAcceptsLeftMouseEvent(false);
    // A copy, because updatePicView rebuilds the container after each picture and filed pictures
    // leave the group. It also fixes the total shown in the progress text.
    _listArray = unclassified->list;
    // Turns null when the view is destroyed, so a late answer to the notice does nothing.
    QPointer<MFPExtendedPicView> self(this);
    MFPIndexManager::sharedMFPIndexManager().showAutoClassificationStartDialog(window(), [self] {
        if (self)
            self->mAutoClassificationBody();
    });
}

QString MFPExtendedPicView::classificationProgressText() const
{
    return QStringLiteral("%1 (%2/%3)")
        .arg(LocalizedString(QStringLiteral("IDS_CATEGORY_MSG_22")), QString::number(_classificationCount),
            QString::number(_listArray.size()));
}

void MFPExtendedPicView::mAutoClassificationBody()
{
    if (MFPIndexManager::sharedMFPIndexManager().isAutoClassificationCanceled()) {
        PicViewNeighbours::current().setAcceptsLeftMouseEvent(true);
        _listArray.clear();
        return;
    }
    // Reset before mInit, whose prompt is made from the count; a second run would otherwise open
    // with the number of the last one.
    _classificationCount = 0;
    _unreadableCount = 0;
    mfpProgressSheetDelegate& sheet = mfpProgressSheetDelegate::sharedSheetDelegate();
    sheet.mInit(classificationProgressText(), 0, _listArray.size(), 0);
    if (QDialog* dialog = sheet.mGetDialog()) {
        // Break ends the run at once instead of at the next step's look.
        if (auto* breakButton = dialog->findChild<QPushButton*>(QStringLiteral("breakButton"))) {
            // The sheet is shared between runs, so an earlier run's connection to this view may
            // still be there; without this, one click would cancel once per past run. Connections
            // to other receivers stay.
            disconnect(breakButton, &QPushButton::clicked, this, nullptr);
            connect(breakButton, &QPushButton::clicked, this, [this] { cancelClassification(); });
        }
        // The browser refuses clicks for the whole run; the sheet stays the
        // shared one's own window.
        dialog->show();
        dialog->raise();
    }

    QPointer<MFPExtendedPicView> self(this);
    ClassificationSteps steps;
    // Each step must cope with a destroyed view: this one then answers true, pictureDone answers
    // false, which asks the run to stop, and finished does nothing.
    steps.isUsable = [self](const QString& path) { return !self || self->classificationPictureUsable(path); };
    steps.pictureDone = [self](const QString& path, bool filed, qint64 count) {
        return self && self->updatePicView(path, filed, count);
    };
    steps.finished = [self](bool complete, qint64 count, qint64 unreadable) {
        if (!self)
            return;
        // Stored before either ending is called, since the log line and the end notice read both
        // counts.
        self->_classificationCount = count;
        self->_unreadableCount = unreadable;
        if (complete)
            self->compliteClassification();
        else
            self->compliteResultDisplay();
        // While the run goes on only the grouping and the rows are rebuilt; the records themselves
        // are put in category order once, here.
        if (count > 0 && self->mSeparateMode == kSeparateCategory) {
            self->mSort(kSortByCategory, true);
            self->mSetFrameOriginOfClassificationButton();
        }
    };
    // The classifying function captures nothing of the view, and the lock is shared, so the worker
    // can finish its picture after the view is gone.
    mRun = CategoryClassificationRun::create(_classificationLock, _listArray,
        [](const QString& path) { return MFPIndexManager::sharedMFPIndexManager().autoClassificationForPath(path); },
        std::move(steps));
    mRun->start();
}

bool MFPExtendedPicView::classificationPictureUsable(const QString& path) const
{
    // A missing or unusable file keeps its place, unclassified. The first
    // record of the path decides, usable or not.
    Handle<PicData>* block = mGetPicDataH(nullptr);
    if (!block || !mRoster)
        return true;
    for (qint64 i = 0; i < mGetNumOfItem(); ++i) {
        if (mRoster->path(i, true) == path)
            return block->values()[std::size_t(i)].isValid();
    }
    // A path without a record is not held back; only an invalid record rules a picture out.
    return true;
}

bool MFPExtendedPicView::updatePicView(const QString& path, bool filed, qint64 count)
{
    _classificationCount = count;
    if (filed) {
        if (Handle<PicData>* block = mGetPicDataH(nullptr); block && mRoster) {
            HandleLock<PicData> lock(*block);
            for (qint64 i = 0; i < qint64(lock.size()); ++i) {
                // No break after a match: every record with this path gets its tooltip made anew.
                if (mRoster->path(i, true) != path)
                    continue;
                PicData& record = lock[std::size_t(i)];
                forgetToolTip(record);
                mSetToolTipToData(record, i);
            }
        }
    }
    mfpProgressSheetDelegate& sheet = mfpProgressSheetDelegate::sharedSheetDelegate();
    sheet.mSetPrompt(classificationProgressText());
    // mProgress stands first, so the sheet advances even when the run is already cancelled. Either
    // one can end the run.
    const bool goOn = sheet.mProgress(1) && !(mRun && mRun->isCancelled());
    // Done after a cancelled step too, so the picture just filed still leaves the unclassified
    // group. The records need no sorting here, because the layout finds them by path.
    if (mSeparateMode == kSeparateCategory) {
        mMakeIDXCategoryContainer();
        mUpdateIDXCategoryView();
    }
    if (!goOn)
        cancelClassification();
    return goOn;
}

void MFPExtendedPicView::cancelClassification()
{
    // The run is told first, so the worker already knows of the cancel when the sheet closes.
    if (mRun)
        mRun->cancel();
    mfpProgressSheetDelegate& sheet = mfpProgressSheetDelegate::sharedSheetDelegate();
    sheet.mAct_Break();
    sheet.mAct_End();
}

void MFPExtendedPicView::compliteClassification()
{
    mfpProgressSheetDelegate& sheet = mfpProgressSheetDelegate::sharedSheetDelegate();
    sheet.mProgress(1);
    if (mSeparateMode == kSeparateCategory) {
        mMakeIDXCategoryContainer();
        mUpdateIDXCategoryView();
    }
    sheet.mAct_End();
    compliteResultDisplay();
}

void MFPExtendedPicView::compliteResultDisplay()
{
    // A run that did not complete comes here directly, a complete one through
    // compliteClassification, which has already ended the sheet; ending it twice has to stay
    // harmless.
    mfpProgressSheetDelegate::sharedSheetDelegate().mAct_End();
    qCInfo(lcCategoryFiling) << "classified" << _classificationCount << "of" << _listArray.size() << "pictures,"
                             << _unreadableCount << "could not be read";
    QPointer<MFPExtendedPicView> self(this);
    MFPIndexManager::sharedMFPIndexManager().showAutoClassificationEndDialog(window(), [self] {
        if (self)
            self->endAutoClassification();
    }, std::int32_t(_classificationCount), std::int32_t(_unreadableCount));
}

void MFPExtendedPicView::endAutoClassification()
{
    // Kept until the end notice calls back, since the log line before it still reads the list's
    // size.
    _listArray.clear();
    PicViewNeighbours::current().setAcceptsLeftMouseEvent(true);
}
