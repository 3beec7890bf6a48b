#pragma once

// The automatic-save dialog: for one record whose file kind is 'AUTO', the
// kind that pages taken as photographs are saved in and the kind for pages
// taken as documents (JPEG, TIFF or PDF), with the JPEG and PDF options both
// rows share. It edits a copy; only OK writes back, and only those fields.
// The push-scan variant also edits the options of the files the device
// saves itself, on a second layout. Each keeps one registered object; main
// thread only.

#include "ScanActionInfo.h"

#include <QDialog>

#include <memory>

class QComboBox;
class QLabel;
class QPushButton;
class QWidget;

class MFPAutoSaveSettingDlog : public QDialog {
public:
    // The one made last, or nullptr: set when it is made, cleared when it goes.
    static MFPAutoSaveSettingDlog*& registered();
    // The shared dialog, made on first use; the core's quit releases it.
    static MFPAutoSaveSettingDlog& shared();
    static void setSharedForTest(std::unique_ptr<MFPAutoSaveSettingDlog> dialog);
    static void releaseShared();

    MFPAutoSaveSettingDlog();
    ~MFPAutoSaveSettingDlog() override;

    // Takes the caller's record (kept until OK) and the printer's high-speed
    // mode, and shows the record's two kinds. A kind outside JPEG, TIFF and
    // PDF reads as the factory kind of its row (JPEG, PDF).
    void initDialog(ScanActionInfo* info, bool curHighSpeedTransfer);
    // Runs the dialog modally over `caller`'s window: 1 after OK, 0 after Cancel.
    int mStartDlog(QWidget* caller = nullptr);

    // The pop-up of a row chose `item`.
    void mAct_Popup(bool pictureRow, int item);
    // A row's setting button: the JPEG or PDF sheet, by the row's kind.
    void mAct_SettingButton(bool pictureRow);
    virtual void ok();
    void cancel();

    const ScanActionInfo& newInfo() const { return *mNewInfo; }

    struct Widgets {
        QWidget* autoSaveView = nullptr;
        QLabel* pictureTitle = nullptr;
        QLabel* textTitle = nullptr;
        QComboBox* picturePop = nullptr;
        QComboBox* textPop = nullptr;
        QPushButton* pictureSettingButton = nullptr;
        QPushButton* textSettingButton = nullptr;
        QPushButton* okButton = nullptr;
        QPushButton* cancelButton = nullptr;
    };
    const Widgets& widgets() const { return w; }

protected:
    // The pop-up item of a kind and back; -1 when none stands for it.
    virtual int itemForKind(int kind) const;
    virtual int kindForItem(int item) const;
    virtual void mSetSettinButtonEnebled(int kind, QPushButton* button);
    void jpegSettingDialog(std::int16_t* quality);
    void pdfSettingDialog(std::int16_t* quality, std::int16_t* correction, std::uint8_t* searchable,
                          std::int16_t* regCode, bool qualityAvailable);
    void setRowKinds();

    Widgets w;
    bool mCurHighSpeedTransfer = false;
    ScanActionInfo* mCurrentInfo = nullptr;
    std::unique_ptr<ScanActionInfo> mNewInfo;
};

class MFPAutoSaveSettingDlog_forPushScan final : public MFPAutoSaveSettingDlog {
public:
    static MFPAutoSaveSettingDlog_forPushScan*& registered();
    static MFPAutoSaveSettingDlog_forPushScan& shared();
    static void releaseShared();

    MFPAutoSaveSettingDlog_forPushScan();
    ~MFPAutoSaveSettingDlog_forPushScan() override;

    // True: the automatic-save layout; false: the options of the files the
    // device saves.
    void setDlgMode(bool autoMode);
    bool dlgMode() const { return mAutoMode; }
    // Whether the automatic-save rows can be changed at all.
    void setEnableAutoSetting(bool enable);
    void initDialog(ScanActionInfo* info, bool curHighSpeedTransfer);
    void mAct_JpegSettingButton();
    void mAct_PDFSettingButton();
    void ok() override;

    struct DeviceWidgets {
        QWidget* firmSaveView = nullptr;
        QLabel* dialogTitle = nullptr;
        QLabel* jpegSettingTitle = nullptr;
        QLabel* pdfSettingTitle = nullptr;
        QPushButton* jpegSettingButton = nullptr;
        QPushButton* pdfSettingButton = nullptr;
    };
    const DeviceWidgets& deviceWidgets() const { return d; }

protected:
    int itemForKind(int kind) const override;
    int kindForItem(int item) const override;
    void mSetSettinButtonEnebled(int kind, QPushButton* button) override;

private:
    DeviceWidgets d;
    bool mIsEnableAutoSetting = true;
    bool mAutoMode = true;
};
