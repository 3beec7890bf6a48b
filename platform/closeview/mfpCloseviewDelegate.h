#pragma once

// The detail-window controller: one object, made by the picture-view manager
// and kept in its global slot. It shows one picture of a picture list large,
// fitted to the window or zoomed, and steps through the list; in trimming
// mode it edits the record's trimming frame instead.
//
// The list is the caller's, handed in through DetailPictures when the window
// is shown; the window keeps the pointer, so the list must outlive the open
// window (ending closes it).
//
// What the window tells the application goes out as notifications with the
// user-info keys "ItemID" (record index), "IsSltView" (the window shows the
// selected-image list, view mode 1) and "PCInfoKey" (a usage-counter name):
// "MFPDetailPrev", "MFPDetailNext", "MFPDetailRetouchUpdate" (the record
// changed: here its trimming frame), "MPFDetailInvalidImage" (the picture
// cannot be read), "MFPDetailColorCorrect", "MFPDetailPCInfo" and, when the
// window closes by any way, "MFPDetailClose". Main thread only.

#include <QImage>
#include <QPointer>
#include <QRectF>
#include <QtGlobal>

#include <cstdint>

class DetailPictures;
class QWidget;

namespace closeview {
class DetailWindow;
}

class mfpCloseviewDelegate {
public:
    mfpCloseviewDelegate();
    virtual ~mfpCloseviewDelegate();
    mfpCloseviewDelegate(const mfpCloseviewDelegate&) = delete;
    mfpCloseviewDelegate& operator=(const mfpCloseviewDelegate&) = delete;

    // Makes the window (hidden) when there is none yet.
    virtual void loadWindow();
    // The detail window, or nullptr before it was made.
    virtual QWidget* window() const;
    virtual void idle();

    // 0: the pictures of a panel's grid; 1: the selected-image list.
    virtual void setViewMode(std::int32_t mode);
    std::int32_t viewMode() const { return mViewMode; }
    // The browser's selected-image area, kept for list mode.
    virtual void setImageListArea(QWidget* area);
    QWidget* imageListArea() const { return mImageListArea; }

    // Shows picture `index` of `pictures`: zoomed or with the trimming
    // frame. `currentViewController` names the panel that asked (not used
    // by the window); `spImage`, when not null, is shown instead of the
    // picture; `thumbnailFirst` shows the picture's thumbnail while the
    // picture itself is read (slow drives).
    virtual void mAct_Show(DetailPictures* pictures, qint64 index, bool trimmingMode, std::int32_t mediaMode,
                           const void* currentViewController, const QImage& spImage, bool thumbnailFirst);
    // Closes the window when it is open (posting "MFPDetailClose").
    virtual void ending();

private:
    std::int32_t mViewMode = 0;
    QPointer<QWidget> mImageListArea;
    QPointer<closeview::DetailWindow> mWindow;
};
