/*
 * Prepares a grid over a folder of pictures in which scripted answers stand in for the user's.
 * SetUp builds on the base fixture and replaces the shared objects with fresh ones; TearDown
 * removes them again before the base fixture goes. A test calls showFolder first, because the
 * click and selection helpers need a filled grid.
 */
#include "GridActionFixture.h"

#include "MFPCopyAlertPanelController.h"
#include "MFPGlobalRecord.h"
#include "OutputFile.h"
#include "ShelfwrightWrapper.h"
#include "mfpProgressSheetDelegate.h"

#include <QCheckBox>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QPushButton>

void GridActionFixture::SetUp()
{
    GridFixture::SetUp();
    Clock::setCurrentForTest(&clock);
    alerts = &ScriptedAlerts::install();
    dialogs = &ScriptedDialogs::install();
    ShelfwrightWrapper::setSharedForTest(std::make_unique<ShelfwrightWrapper>());
    MFPCopyAlertPanelController::setSharedForTest(std::make_unique<MFPCopyAlertPanelController>());
    mfpProgressSheetDelegate::setSharedForTest(std::make_unique<mfpProgressSheetDelegate>());
    gMFPGlobal.picturesDir = DirInfo::forFolder(folder());
    QGuiApplication::clipboard()->clear();
}

void GridActionFixture::TearDown()
{
    OutputFile::setBeforeCommitHookForTest({});
    mfpPicView::setDragRunnerForTest({});
    QGuiApplication::clipboard()->clear();
    gMFPGlobal.picturesDir = DirInfo {};
    // The view is destroyed while the shared objects released below still exist.
    scroll.reset();
    grid = nullptr;
    mfpProgressSheetDelegate::setSharedForTest(nullptr);
    MFPCopyAlertPanelController::releaseCopyAlertPanelController();
    ShelfwrightWrapper::setSharedForTest(nullptr);
    GridFixture::TearDown();
}

void GridActionFixture::showFolder(int count, QSize visible)
{
    files = writePictures(folder(), QStringList(count, QStringLiteral("jpg")), QSize(60, 40));
    gMFPGlobal.picturesDir = DirInfo::forFolder(folder());
    makeGrid(visible, 1);
    fillFromFolder(folder(), mfpPicView::kModeDisk);
    // Sizes are read by position in the folder, so this must come before the sort can move
    // records.
    markLoaded();
    grid->mSort(mfpPicView::kSortNameAscending, true);
}

QMouseEvent GridActionFixture::rightClickOn(qint64 index)
{
    // Three pixels inside the top right corner, taken as empty space when no record is asked for.
    QPointF at(grid->width() - 3, 3);
    if (index >= 0) {
        QRectF picture;
        const QSizeF size = record(index).pixelSize;
        grid->mGetItemRectInfo(index, &size, false, nullptr, &picture, nullptr);
        at = grid->viewRect(picture).center();
    }
    return QMouseEvent(QEvent::MouseButtonPress, at, grid->mapToGlobal(at), Qt::RightButton, Qt::RightButton,
        Qt::NoModifier);
}

void GridActionFixture::selectOnly(const QList<qint64>& indexes)
{
    for (qint64 i = 0; i < grid->mGetNumOfItem(); ++i)
        record(i).selected = indexes.contains(i);
}

std::function<int(QDialog&)> GridActionFixture::press(const char* button, bool tickAll)
{
    // The button name is captured as a bare pointer, so it must outlive the returned function; a
    // string literal does.
    return [button, tickAll](QDialog& panel) {
        if (tickAll)
            panel.findChild<QCheckBox*>(QStringLiteral("oAllCheckBox"))->setChecked(true);
        panel.findChild<QPushButton*>(QString::fromLatin1(button))->click();
        return panel.result();
    };
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    // An unreadable file and an empty one both give an empty array.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
