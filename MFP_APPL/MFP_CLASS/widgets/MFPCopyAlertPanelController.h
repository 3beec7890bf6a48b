#pragma once

// The panel that asks what to do when a copied file meets a file of the
// same name: overwrite it, keep it (skip this file) or stop the batch, with
// a box that applies the answer to the rest of the batch. The caller resets
// it before each batch and decides what a remembered answer means. The
// panel runs through the DialogService (object name
// "MFPCopyAlertPanelController"), so tests answer it like any dialog.
// Main thread only.

#include <QString>

#include <cstdint>
#include <memory>

class QCheckBox;
class QDialog;
class QLabel;
class QPushButton;

class MFPCopyAlertPanelController {
public:
    // Answer codes of showAlertWithMessage.
    static constexpr std::int64_t kCancel = 0;
    static constexpr std::int64_t kNotOverwrite = 1;
    static constexpr std::int64_t kOverwrite = 2;

    static MFPCopyAlertPanelController& sharedSharedCopyAlertPanelController();
    static void setSharedForTest(std::unique_ptr<MFPCopyAlertPanelController> controller);
    static void releaseCopyAlertPanelController();

    MFPCopyAlertPanelController();
    ~MFPCopyAlertPanelController();
    MFPCopyAlertPanelController(const MFPCopyAlertPanelController&) = delete;
    MFPCopyAlertPanelController& operator=(const MFPCopyAlertPanelController&) = delete;

    // Before a batch: with more than one file the do-not-overwrite button
    // and the apply-to-all box are offered; the box is turned off.
    void resetAll(bool moreThanOneFile);
    // Shows `message` modally; the answer code of the button pressed.
    std::int64_t showAlertWithMessage(const QString& message);
    bool isAll() const;

    QDialog* panel() const { return mPanel.get(); }
    void overwriteAction();
    void notOverwriteAction();
    void cancelAction();

    QLabel* oMessage = nullptr;
    QCheckBox* oAllCheckBox = nullptr;
    QPushButton* oNotOverwriteBtn = nullptr;
    QPushButton* oCancelBtn = nullptr;
    QPushButton* oOverwriteBtn = nullptr;

private:
    std::unique_ptr<QDialog> mPanel;
};
