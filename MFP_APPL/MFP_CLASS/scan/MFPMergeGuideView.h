#pragma once

// One guide panel of the merge window: the part's number above the
// scanner picture and the Scan button that scans that part. The working
// view shows it while its part is to be scanned. Main thread only.

#include <QString>
#include <QWidget>

class QLabel;
class QPushButton;

class MFPMergeGuideView : public QWidget {
    Q_OBJECT
public:
    explicit MFPMergeGuideView(QWidget* parent = nullptr);

    void setNumberImgForName(const QString& name);
    void setScannerImgForName(const QString& name);
    void setHideScannerImg(bool hide);
    void setHideScanBtn(bool hide);
    void setEnabledScanBtn(bool enabled);

    QString scannerImgName() const { return mScannerName; }
    bool scannerImgShown() const;
    QPushButton* scanButton() const { return mScanBtn; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* mNumberImg = nullptr;
    QLabel* mScannerImg = nullptr;
    QPushButton* mScanBtn = nullptr;
    QString mScannerName;
};
