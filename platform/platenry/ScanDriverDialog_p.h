#pragma once

// The driver window of ScanWithUI: every option of the SANE device with its
// current value (changes go to the device at once), a preview area, Preview
// and Scan. Scan hides the dialog and asks the scanner object to scan with
// the device as set here; closing it any other way asks for a cancelled end.
//
// Main thread. The preview runs on a thread of its own; the device belongs
// to it until the preview has arrived.

#include "SaneDeviceList.h"

#include <QDialog>
#include <QImage>

#include <atomic>
#include <thread>

class QFormLayout;
class QLabel;
class QPushButton;
class QWidget;
class SaneDevice;
struct RawPage;

class ScanDriverDialog : public QDialog {
    Q_OBJECT
public:
    explicit ScanDriverDialog(SaneDevice& device);
    ~ScanDriverDialog() override;

    // Ends the dialog without asking for anything (the scan has ended or the
    // scanner is being closed); the dialog deletes itself later.
    void stopAndClose();
    QImage previewImage() const { return preview; }

    static QImage toImage(const RawPage& page);

signals:
    void scanRequested();
    void dismissed();
    void previewArrived();

public slots:
    void reject() override;

private:
    void buildForm();
    void rebuildLater();
    QWidget* editorFor(const SaneOptionInfo& option);
    void startPreview();
    void finishPreview(const QImage& image);
    void stopPreview();

    SaneDevice& device;
    QWidget* formHost = nullptr;
    QFormLayout* form = nullptr;
    QLabel* previewLabel = nullptr;
    QPushButton* previewButton = nullptr;
    QPushButton* scanButton = nullptr;
    QImage preview;
    std::thread previewThread;
    std::atomic<bool> previewCancelled {false};
    bool previewRunning = false;
    bool rebuildPending = false;
    bool finished = false;
};
