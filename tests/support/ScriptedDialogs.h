#pragma once

// A scripted DialogService: every modal dialog, sheet, chooser and print panel
// must match the next step of the script, whose handler answers it. A dialog
// step matches the dialog's class name (metaObject) or its objectName.
// Unexpected interactions and unanswered steps fail the test.

#include "DialogService.h"

#include <QDialog>

#include <deque>
#include <functional>

class ScriptedDialogs final : public DialogService {
public:
    static ScriptedDialogs& install();
    ~ScriptedDialogs() override;

    // The handler may fill the dialog's fields; it gives the dialog's result.
    ScriptedDialogs& expectDialog(const QString& classOrObjectName, std::function<int(QDialog&)> handler);
    ScriptedDialogs& expectFolderChooser(const QString& answer);
    ScriptedDialogs& expectOpenChooser(const QStringList& answer);
    ScriptedDialogs& expectSaveChooser(const QString& answer);
    ScriptedDialogs& expectPrintPanel(bool accept, std::function<void(QPrinter&)> configure = {});
    ScriptedDialogs& expectPageLayout(bool accept);

    int runModal(QDialog& dialog) override;
    void beginSheet(QDialog& dialog, std::function<void(int)> completion) override;
    QString chooseFolder(const FileChooserRequest& request) override;
    QStringList chooseFilesToOpen(const FileChooserRequest& request) override;
    QString chooseSaveFile(const FileChooserRequest& request) override;
    bool runPrintPanel(QPrinter& printer, QWidget* parent) override;
    bool runPageLayout(QPrinter& printer, QWidget* parent) override;

    QStringList seen;   // in order: dialog class names and chooser kinds

private:
    enum class Kind { Dialog, Folder, Open, Save, Print, PageLayout };
    struct Step {
        Kind kind;
        QString name;
        std::function<int(QDialog&)> dialogHandler;
        QStringList answer;
        bool accept = false;
        std::function<void(QPrinter&)> configure;
    };
    bool take(Kind kind, const QString& what, Step* step);
    std::deque<Step> script;
};
