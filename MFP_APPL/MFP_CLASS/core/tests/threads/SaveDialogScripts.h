#pragma once

// What a user does in the save side's dialogs during a one-click job. Kept
// apart from the scan engine's headers: the two sides name their file kinds
// with types of their own.

#include <QString>

class QDialog;
class ScriptedDialogs;

namespace SaveDialogScripts {

// The PDF settings sheet's choices.
struct PdfChoice {
    const char* languageKey;   // item text of the OCR language
    bool tilt;
};

// In the save-files dialog: the multi-page PDF kind, a searchable PDF with
// `choice` through the settings sheet, the name, then OK.
int saveSearchableMultiPagePdf(QDialog& saveFiles, ScriptedDialogs& dialogs, const PdfChoice& choice,
                               const QString& name);
int cancelSaveFiles(QDialog& saveFiles);
int cancelMail(QDialog& mail);
// The shared dialogs hold widgets: they go before the application.
void release();

} // namespace SaveDialogScripts
