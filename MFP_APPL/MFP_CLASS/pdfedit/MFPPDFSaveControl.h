#pragma once

// The page editor's save dialog: file name, destination folder, the
// today's-date sub-folder, one PDF per page or one multi-page PDF, and the
// PDF options through the application's PDF settings sheet. OK checks the
// folder and the name and stays open on a failure, with its message.
// Main thread only.

#include <QDialog>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class MFPPDFSaveControl : public QDialog {
public:
    static constexpr int kMaxNameLength = 64;
    static constexpr std::int32_t kKindPerPage = 2;
    static constexpr std::int32_t kKindMultiPage = 3;

    static MFPPDFSaveControl& sharedPDFSaveControl();
    static void setSharedForTest(std::unique_ptr<MFPPDFSaveControl> control);
    static void releaseShared() { setSharedForTest(nullptr); }
    // Runs the dialog in tests instead of the modal run (answers 1 or 0).
    static void setRunnerForTest(std::function<int(MFPPDFSaveControl&)> runner);

    MFPPDFSaveControl(QWidget* parent = nullptr);
    ~MFPPDFSaveControl() override;

    void initPDFSaveDialog(const QString& name, const QString& destDir, bool noMultiPDF, std::int32_t fileKind,
        bool saveTo, bool searchablePDF, std::int32_t pdfRegCode);
    // 1 for OK, 0 for Cancel; shown above `over` (the floating editor).
    int openPDFSaveDialog(QWidget* over = nullptr);

    QString fileName() const { return _nameFile; }
    QString sigName() const { return _nameFile; }
    QString destPath() const { return _destDir; }
    std::int32_t savePDFFileKind() const { return _fileKind; }
    void setSavePDFFileKind(std::int32_t kind) { _fileKind = kind; }
    std::int32_t prevSavePDFFileKind() const { return _prevFileKind; }
    bool isCreateTodayDir() const { return _createTodayDir; }
    bool isSearchablePDF() const { return _searchablePDF; }
    std::int32_t PDFRegCode() const { return _PDFRegCode; }
    void setDetailSettingParam(std::int32_t quality, std::int32_t correction, bool qualityAvailable);
    std::int32_t PDFQuality() const { return _PDFQuality; }
    std::int32_t PDFCorrection() const { return _PDFCorrection; }
    bool PDFQualityAvailable() const { return _PDFQualityAvailable; }
    void setDetailSettingAvailable(bool available) { _detailSettingAvailable = available; }
    bool detailSettingAvailable() const { return _detailSettingAvailable; }
    void setDetailEnableFlag(bool enable) { _detailEnable = enable; }

    // The message key that refuses `name` in `folder`; empty when it passes.
    static QString nameRefusal(const QString& name, const QString& folder);
    std::int32_t currentFilePopKindIdx2FileKind() const;

    // The controls' actions.
    void act_Ok();
    void act_Cancel();
    void act_ChangeFileKindPop();
    void act_SelectDestDir();
    void act_SettingPDF();
    void act_TodayDirCB();
    void setDestPathText(const QString& path);

    QLineEdit* nameField() const { return oFileName; }
    QComboBox* kindPopup() const { return oFileKindPop; }
    QCheckBox* todayBox() const { return oCreateTodayDirCB; }
    QLabel* destField() const { return oDestPath; }

private:
    QPushButton* oOK = nullptr;
    QPushButton* oCancel = nullptr;
    QPushButton* oSelectDirButton = nullptr;
    QPushButton* oPDFSettingButton = nullptr;
    QCheckBox* oCreateTodayDirCB = nullptr;
    QLabel* oDestPath = nullptr;
    QComboBox* oFileKindPop = nullptr;
    QLineEdit* oFileName = nullptr;
    QLabel* oHeadInfo = nullptr;
    QLabel* oDest_Title = nullptr;
    QLabel* oFileKindPop_Title = nullptr;
    QLabel* oFileName_Title = nullptr;

    QString _destDir;
    QString _nameFile;
    bool _createTodayDir = false;
    bool _searchablePDF = true;
    bool _noMultiPDF = false;
    std::int32_t _fileKind = kKindPerPage;
    std::int32_t _prevFileKind = kKindPerPage;
    std::int32_t _PDFRegCode = 0;
    std::int32_t _PDFQuality = 0;
    std::int32_t _PDFCorrection = 0;
    bool _PDFQualityAvailable = true;
    bool _detailEnable = true;
    bool _detailSettingAvailable = true;
};
