#pragma once

// The feeder direction sheet: how the sheets lie in the document feeder (row
// 0 upper edge first, row 1 left edge first) and, for double-sided scans,
// which edge they are bound on (row 0 long edge, row 1 short edge). Runs as
// a sheet on the caller's dialog. Kept in its registered() slot while it lives.
// Main thread only.

#include <QDialog>
#include <QString>

#include <cstdint>
#include <memory>

class QButtonGroup;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

// The two binding pictures for a feeder row, grey while the binding choice
// is disabled; false when the row has none (the pictures stay).
bool feederBindingPictures(std::int32_t feederRow, bool bindingEnabled, QString* longEdge, QString* shortEdge);

class mfpScanADFDirectionDlogDelegate final : public QDialog {
public:
    // The one its owner registered, or nullptr: set when it is made, cleared
    // when it goes.
    static mfpScanADFDirectionDlogDelegate*& registered();
    static mfpScanADFDirectionDlogDelegate& shared();
    static void setSharedForTest(std::unique_ptr<mfpScanADFDirectionDlogDelegate> dialog);
    // Deletes the shared dialog (the core's quit, while Qt still runs).
    static void releaseShared();

    explicit mfpScanADFDirectionDlogDelegate(QWidget* parent = nullptr);
    ~mfpScanADFDirectionDlogDelegate() override;

    // Selects the rows, enables the binding choice only with `duplex`, and
    // runs the sheet on `parent`; 1 for OK, 0 for Cancel.
    int mStartDlogR(QWidget* parent, bool duplex, std::int32_t feederDirection, std::int32_t bindDirection);
    std::int32_t mGetFeederDirection() const;
    std::int32_t mGetBindDirection() const;

    void ok();
    void cancel();
    void mAct_FeederRadioMatrix();
    void mAct_BindRadioMatrix() { }

    // For tests: the names of the pictures shown now.
    QString bindLongPicture() const { return mBindLongName; }
    QString bindShortPicture() const { return mBindShortName; }
    bool bindingEnabled() const;

private:
    QGroupBox* mDirectionBox = nullptr;
    QLabel* mFeederTitle = nullptr;
    QButtonGroup* mFeederRadioMatrix = nullptr;
    QLabel* mFeederUpperImageView = nullptr;
    QLabel* mFeederLeftImageView = nullptr;
    QGroupBox* mBindBox = nullptr;
    QLabel* mBindTitle = nullptr;
    QButtonGroup* mBindRadioMatrix = nullptr;
    QLabel* mBindLongImageView = nullptr;
    QLabel* mBindShortImageView = nullptr;
    QPushButton* mOK = nullptr;
    QPushButton* mCancel = nullptr;
    QString mBindLongName;
    QString mBindShortName;
};
