/*
 * Owns at most one detail window, made on the first show and reused for later ones; each show
 * hands it the view mode last set. The QPointer reads null before the window exists and after its
 * destruction elsewhere.
 */
#include "mfpCloseviewDelegate.h"

#include "DetailWindow.h"

mfpCloseviewDelegate::mfpCloseviewDelegate() = default;

mfpCloseviewDelegate::~mfpCloseviewDelegate()
{
    // The window was made without a parent, so it is deleted here; null is fine.
    delete mWindow.data();
}

void mfpCloseviewDelegate::loadWindow()
{
    if (!mWindow)
        mWindow = new closeview::DetailWindow;
}

QWidget* mfpCloseviewDelegate::window() const
{
    return mWindow;
}

void mfpCloseviewDelegate::idle() { }

void mfpCloseviewDelegate::setViewMode(std::int32_t mode)
{
    mViewMode = mode;
}

void mfpCloseviewDelegate::setImageListArea(QWidget* area)
{
    mImageListArea = area;
}

void mfpCloseviewDelegate::mAct_Show(DetailPictures* pictures, qint64 index, bool trimmingMode, std::int32_t,
                                     const void*, const QImage& spImage, bool thumbnailFirst)
{
    loadWindow();
    mWindow->showRecord(pictures, index, trimmingMode, mViewMode, spImage, thumbnailFirst);
}

void mfpCloseviewDelegate::ending()
{
    if (mWindow && mWindow->isVisible())
        mWindow->close();
}
