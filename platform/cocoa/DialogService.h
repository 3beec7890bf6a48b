#pragma once

// Modal dialogs, sheets, file choosers and print panels go through the shared
// DialogService: the product runs the Qt dialogs (Qt's own file dialogs, so
// they behave the same everywhere), tests install ScriptedDialogs.

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QDialog;
class QPrinter;
class QWidget;

struct FileChooserRequest {
    QString title;
    QString startFolder;
    QString suggestedName;    // save choosers
    QStringList nameFilters;  // "Images (*.jpg *.tif)"
    bool multiple = false;    // open choosers
    QWidget* parent = nullptr;
};

class DialogService {
public:
    virtual ~DialogService();

    // QDialog::exec; gives the dialog's result (1 accepted, 0 rejected).
    virtual int runModal(QDialog& dialog) = 0;
    // Window-modal QDialog::open; `completion` gets the result.
    virtual void beginSheet(QDialog& dialog, std::function<void(int)> completion) = 0;

    // Empty results mean cancelled.
    virtual QString chooseFolder(const FileChooserRequest& request) = 0;
    virtual QStringList chooseFilesToOpen(const FileChooserRequest& request) = 0;
    virtual QString chooseSaveFile(const FileChooserRequest& request) = 0;

    // True when the user accepted the panel.
    virtual bool runPrintPanel(QPrinter& printer, QWidget* parent) = 0;
    virtual bool runPageLayout(QPrinter& printer, QWidget* parent) = 0;

    static DialogService& shared();
    static void setSharedForTest(std::unique_ptr<DialogService> service);
};

class QtDialogService final : public DialogService {
public:
    int runModal(QDialog& dialog) override;
    void beginSheet(QDialog& dialog, std::function<void(int)> completion) override;
    QString chooseFolder(const FileChooserRequest& request) override;
    QStringList chooseFilesToOpen(const FileChooserRequest& request) override;
    QString chooseSaveFile(const FileChooserRequest& request) override;
    bool runPrintPanel(QPrinter& printer, QWidget* parent) override;
    bool runPageLayout(QPrinter& printer, QWidget* parent) override;
};
