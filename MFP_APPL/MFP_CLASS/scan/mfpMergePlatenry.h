#pragma once

// Scans the two parts of a merge through the starter's scanner and callback,
// keeps the page delivered last and hands the merged page back. The starter's
// callback reports through postScanCompleteNotification (a part arrived) and
// postScannerCloseNotification (the scanner closed without one); the merge
// window listens to the two signals. Main thread only.

#include <QObject>
#include <QUrl>

#include <cstdint>

class MergeStarter;
class QWidget;

class mfpMergePlatenry : public QObject {
    Q_OBJECT
public:
    // The starter's code when the free-space question is refused: no message.
    static constexpr int kLowSpaceRefused = 257;

    void setPicViewBookController(MergeStarter* starter) { mStarter = starter; }
    MergeStarter* picViewBookController() const { return mStarter; }
    void setCalledOneclick(bool oneClick) { mCalledOneclick = oneClick; }
    bool getCalledOneclick() const { return mCalledOneclick; }
    void setAppMainWindow(QWidget* window) { mAppMainWindow = window; }
    QWidget* appMainWindow() const { return mAppMainWindow; }

    void setFileURL(const QUrl& url, std::int32_t imageID);
    QUrl fileURL() const { return mFileURL; }
    std::int32_t imageID() const { return mImageID; }

    // One part scan; false when it did not start (the close signal has then
    // been sent).
    bool scan();
    void postScanCompleteNotification();
    void postScannerCloseNotification();
    void mAfterLaunchingVexlor(int code, const int* detail);

    void addScanImageURL(const QUrl& url, std::int32_t imageID);
    void sendScanResult(bool merged);
    // The index image type of the merged page: 2 photograph, 1 document, 0 unknown.
    std::int32_t getImageType() const;
    bool isSavePDFOnly() const;

signals:
    void mergeScanComplete();
    void mergeCloseScanner();

private:
    void closeScanner();

    MergeStarter* mStarter = nullptr;
    bool mCalledOneclick = false;
    QWidget* mAppMainWindow = nullptr;
    QUrl mFileURL;
    std::int32_t mImageID = 0;
};
