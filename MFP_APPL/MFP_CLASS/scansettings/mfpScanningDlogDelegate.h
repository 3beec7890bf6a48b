#pragma once

// The scanning panel: a message panel that the core and the source panels
// show as a sheet on the browser window while a scan is prepared. Callers set
// the text, begin the panel as a sheet with mAct_End as its end, and end it
// when the scan starts or fails. Kept in its registered() slot while it lives.

#include <QDialog>
#include <QString>

#include <memory>

class QLabel;

class mfpScanningDlogDelegate final : public QDialog {
public:
    // The one its owner registered, or nullptr: set when it is made, cleared
    // when it goes.
    static mfpScanningDlogDelegate*& registered();
    static mfpScanningDlogDelegate& shared();
    static void setSharedForTest(std::unique_ptr<mfpScanningDlogDelegate> dialog);
    // Deletes the shared dialog (the core's quit, while Qt still runs).
    static void releaseShared();

    explicit mfpScanningDlogDelegate(QWidget* parent = nullptr);
    ~mfpScanningDlogDelegate() override;

    void mInit(const QString& message);
    QDialog* mGetDialog() { return this; }
    void mAct_End();
    QString message() const;

private:
    QLabel* mMessage = nullptr;
};
