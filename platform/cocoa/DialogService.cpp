/*
 * Runs the shared service's dialogs with Qt's own widgets. Callers reach the service through the
 * one slot below, which a test can refill with its own implementation. Modal calls and choosers
 * return after the user has answered, while a sheet returns at once and reports through its
 * completion.
 */
#include "DialogService.h"

#include "SharedSlot.h"

#include <QDialog>
#include <QFileDialog>
#include <QPageSetupDialog>
#include <QPrintDialog>

namespace {
constinit SharedSlot<DialogService> sharedDialogServiceSlot;

QFileDialog::Options chooserOptions()
{
    return QFileDialog::DontUseNativeDialog;
}
} // namespace

DialogService::~DialogService() = default;

DialogService& DialogService::shared()
{
    return sharedDialogServiceSlot.get<QtDialogService>();
}

void DialogService::setSharedForTest(std::unique_ptr<DialogService> service)
{
    sharedDialogServiceSlot.set(std::move(service));
}

int QtDialogService::runModal(QDialog& dialog)
{
    return dialog.exec();
}

void QtDialogService::beginSheet(QDialog& dialog, std::function<void(int)> completion)
{
    dialog.setWindowModality(dialog.parentWidget() ? Qt::WindowModal : Qt::ApplicationModal);
    // Connected before open() so that no result is missed. Single-shot: a dialog opened again does
    // not call an old completion. An empty completion is skipped, since calling an empty
    // std::function throws.
    QObject::connect(&dialog, &QDialog::finished, &dialog, [completion](int result) {
        if (completion)
            completion(result);
    }, Qt::SingleShotConnection);
    // Returns while the dialog is still up, so the caller must keep `dialog` alive until it
    // finishes.
    dialog.open();
}

QString QtDialogService::chooseFolder(const FileChooserRequest& request)
{
    return QFileDialog::getExistingDirectory(request.parent, request.title, request.startFolder,
                                             chooserOptions() | QFileDialog::ShowDirsOnly);
}

QStringList QtDialogService::chooseFilesToOpen(const FileChooserRequest& request)
{
    const QString filter = request.nameFilters.join(QStringLiteral(";;"));
    if (request.multiple)
        return QFileDialog::getOpenFileNames(request.parent, request.title, request.startFolder, filter, nullptr, chooserOptions());
    const QString file = QFileDialog::getOpenFileName(request.parent, request.title, request.startFolder, filter, nullptr, chooserOptions());
    // A cancelled chooser gives an empty string; it becomes an empty list, not a list holding one
    // empty path.
    return file.isEmpty() ? QStringList() : QStringList{file};
}

QString QtDialogService::chooseSaveFile(const FileChooserRequest& request)
{
    // Folder "/p" and name "a.jpg" give "/p/a.jpg", which opens the chooser in /p with a.jpg
    // filled in.
    const QString start = request.suggestedName.isEmpty() ? request.startFolder
                                                          : request.startFolder + QLatin1Char('/') + request.suggestedName;
    return QFileDialog::getSaveFileName(request.parent, request.title, start, request.nameFilters.join(QStringLiteral(";;")),
                                        nullptr, chooserOptions());
}

bool QtDialogService::runPrintPanel(QPrinter& printer, QWidget* parent)
{
    QPrintDialog dialog(&printer, parent);
    return dialog.exec() == QDialog::Accepted;
}

bool QtDialogService::runPageLayout(QPrinter& printer, QWidget* parent)
{
    QPageSetupDialog dialog(&printer, parent);
    return dialog.exec() == QDialog::Accepted;
}
