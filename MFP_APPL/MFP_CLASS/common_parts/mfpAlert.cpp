/*
 * Turns error codes, string-table keys and ready texts into alerts. The public functions first
 * build a Message, a text with the key it came from, then pass it to okAlert, okCancelAlert or
 * customAlert, which beep and call run, the one place that talks to the shared panel. The sheet
 * functions call run directly, because they hand it the window to attach to. Only the three-button
 * write question goes past the panel and fills an AlertRequest for AlertService itself. Write
 * failures share writeError, so the alert, the plain text and the question name the same cause.
 */
#include "mfpAlert.h"

#include "AlertLog_p.h"
#include "MFPAlertPanel.h"
#include "MFPGlobalRecord.h"
#include "mfpUtil.h"

#include "CPDFImport.h"
#include "LocalizedString.h"
#include "OcrLanguages.h"

#include <QDir>
#include <QLoggingCategory>
#include <QPointer>
#include <QWidget>

Q_LOGGING_CATEGORY(lcAlert, "tessaro.alert")

namespace {

// The key travels beside the finished text, so the alert below still knows which message it shows
// after arguments have been filled in.
struct Message {
    QString key; // empty for a ready text
    QString text;
};

Message fromKey(const QString& key)
{
    return { key, LocalizedString(key) };
}

Message fromText(const QString& text)
{
    return { QString(), text };
}

// An empty key means no explanation, so it is answered here and never looked up in the string
// table.
QString explanationFromKey(const QString& key)
{
    return key.isEmpty() ? QString() : LocalizedString(key);
}

QString okTitle()
{
    return LocalizedString(QStringLiteral("IDS_READ1_MSG_41"));
}

QString cancelTitle()
{
    return LocalizedString(QStringLiteral("IDS_READ1_MSG_42"));
}

// The empty string after the two titles leaves the third title blank. An empty alternate title
// makes it an OK-only alert. A null window means the alert is not attached to one.
bool run(const Message& message, const QString& explanation, const QString& defaultTitle, const QString& alternateTitle,
    AlertType type, QWidget* window)
{
    return MFPAlertPanel::sharedPanel().runAlertWithMessage(
        message.text, explanation, defaultTitle, alternateTitle, QString(), type, window, message.key);
}

// Windows named by an alert take no clicks while it is up. Afterwards they
// accept clicks again, also one that ignored them before the alert.
class MouseBlock {
public:
    // A null second window is stored as it is and skipped in the loops.
    MouseBlock(QWidget* first, QWidget* second)
    {
        // The second window counts only with a first one.
        if (!first)
            return;
        windows = { first, second };
        for (const auto& window : windows) {
            if (window && !window->testAttribute(Qt::WA_TransparentForMouseEvents))
                window->setAttribute(Qt::WA_TransparentForMouseEvents, true);
        }
    }
    ~MouseBlock()
    {
        // The alert may run for long, and a window can be destroyed meanwhile; its QPointer then
        // reads null and the window is skipped.
        for (const auto& window : windows) {
            if (window && window->testAttribute(Qt::WA_TransparentForMouseEvents))
                window->setAttribute(Qt::WA_TransparentForMouseEvents, false);
        }
    }
    // A copy's destructor would unblock the windows while the original still needs them blocked.
    MouseBlock(const MouseBlock&) = delete;
    MouseBlock& operator=(const MouseBlock&) = delete;

private:
    QList<QPointer<QWidget>> windows;
};

// The OK-only alert; an error (type 0) shows its message alone.
void okAlert(AlertType type, const Message& message, const QString& explanation, QWidget* first, QWidget* second)
{
    // Lives until the function returns, so the windows stay blocked for as long as run takes. They
    // are blocked only: run gets a null window, so the alert is not attached to them.
    const MouseBlock block(first, second);
    AlertService::shared().beep();
    run(message, type == 0 ? QString() : explanation, okTitle(), QString(), type, nullptr);
}

// Unlike okAlert, this keeps the explanation for type 0 too, since the user has a question to
// decide. True means OK.
bool okCancelAlert(AlertType type, const Message& message, const QString& explanation, QWidget* window)
{
    const MouseBlock block(window, nullptr);
    AlertService::shared().beep();
    return run(message, explanation, okTitle(), cancelTitle(), type, nullptr);
}

bool customAlert(AlertType type, const Message& message, const QString& explanation, const QString& defaultTitle,
    const QString& alternateTitle)
{
    AlertService::shared().beep();
    return run(message, explanation, defaultTitle, alternateTitle, type, nullptr);
}

// One write status with the message it shows and the alert type it is shown as.
struct WriteErrorRow {
    StatusCode status;
    const char* messageKey;
    AlertType type;
};

// Several statuses may share one message, but each status has one row, since the search stops at
// the first match. For example, -37 gives IDS_ERROR4_MSG_11 as a warning (2), while -43 gives
// IDS_ERROR8_MSG_1 as an error (0).
constexpr WriteErrorRow kWriteErrorRows[] = {
    { -34, "IDS_ERROR4_MSG_7", 2 }, // disk full
    { -1003, "IDS_ERROR4_MSG_7", 2 }, { -37, "IDS_ERROR4_MSG_11", 2 }, // bad file name
    { -48, "IDS_ERROR4_MSG_11", 2 }, // duplicate file name
    { -41, "IDS_ERROR1_MSG_2", 2 }, { -108, "IDS_ERROR1_MSG_2", 2 }, // out of memory
    { -116, "IDS_ERROR1_MSG_2", 2 }, { -1002, "IDS_ERROR1_MSG_2", 2 }, { -43, "IDS_ERROR8_MSG_1", 0 }, // file not found
    { -44, "IDS_ERROR4_MSG_8", 2 }, // volume write-protected
    { -46, "IDS_ERROR4_MSG_8", 2 }, // volume locked
    { -49, "IDS_ERROR4_MSG_3", 2 }, // file already open for writing
    { -54, "IDS_ERROR4_MSG_3", 2 }, // permission denied
    { -5000, "IDS_ERROR4_MSG_3", 2 }, // access denied
};
// Kept out of the table because its message depends on the free space measured when the failure is
// reported.
constexpr StatusCode kOutOfSpaceWhileWriting = -8966;
const char* const kGenericWriteError = "IDS_ERROR1_MSG_4";

struct WriteError {
    Message message;
    AlertType type = 0;
};

// The cause of a write failure as the user reads it, with the folder.
WriteError writeError(StatusCode status, const QString& folder)
{
    // These defaults stand for a status without a row: -50, for example, passes through the whole
    // table and ends as the generic message with type 0.
    const char* messageKey = kGenericWriteError;
    AlertType type = 0;
    // Low space is confirmed before the message blames it: on the folder's volume when a folder is
    // given, else with the check's own default. With enough space the generic message stays. The
    // type remains 0 in both cases.
    if (status == kOutOfSpaceWhileWriting) {
        const bool lowSpace = folder.isEmpty() ? !mfp_Util_validateFreeBytesForMFP()
                                             : !mfp_Util_validateFreeBytesForMFP(folder);
        if (lowSpace)
            messageKey = "IDS_ERROR4_MSG_7";
    } else {
        for (const auto& row : kWriteErrorRows) {
            if (row.status == status) {
                messageKey = row.messageKey;
                type = row.type;
                break;
            }
        }
    }
    const QString key = QString::fromLatin1(messageKey);
    qCWarning(lcAlert) << "writing into" << folder << "failed:" << status << key;
    // The two-argument arg() fills both places in one pass, so a folder name that contains "%1" or
    // "%2" is shown literally. Without a folder the cause stands alone.
    QString text = LocalizedString(key);
    if (!folder.isEmpty())
        text = LocalizedString(QStringLiteral("IDS_WRITE_IN_FOLDER")).arg(text, QDir::toNativeSeparators(folder));
    return { { key, text }, type };
}

} // namespace

void mfp_Alert_StdOkAlert_ResStr(AlertType type, const QString& messageKey, const QString& explanationKey,
    QWidget* firstWindow, QWidget* secondWindow)
{
    okAlert(type, fromKey(messageKey), explanationFromKey(explanationKey), firstWindow, secondWindow);
}

void mfp_Alert_StdOkAlert_NSStr(
    AlertType type, const QString& message, const QString& explanation, QWidget* firstWindow, QWidget* secondWindow)
{
    okAlert(type, fromText(message), explanation, firstWindow, secondWindow);
}

void mfp_Alert_AdjustMessageOkAlert_ResStr(AlertType type, const QString& messageKey, const QString& explanationKey,
    QWidget* firstWindow, QWidget* secondWindow)
{
    okAlert(type, fromKey(messageKey), explanationFromKey(explanationKey), firstWindow, secondWindow);
}

// The caller has already put its values into the text, so it is not looked up again; the key only
// goes along with it.
void mfp_Alert_StdOkAlert_Filled(AlertType type, const QString& messageKey, const QString& filledText, QWidget* window)
{
    okAlert(type, { messageKey, filledText }, QString(), window, nullptr);
}

bool mfp_Alert_StdOkCancelAlert_ResStr(
    AlertType type, const QString& messageKey, const QString& explanationKey, QWidget* window)
{
    return okCancelAlert(type, fromKey(messageKey), explanationFromKey(explanationKey), window);
}

bool mfp_Alert_StdOkCancelAlert_Filled(
    AlertType type, const QString& messageKey, const QString& filledText, QWidget* window)
{
    return okCancelAlert(type, { messageKey, filledText }, QString(), window);
}

bool mfp_Exe_Alert_StdOkCancelAlert_NSStr(AlertType type, const QString& message, const QString& explanation)
{
    return okCancelAlert(type, fromText(message), explanation, nullptr);
}

bool mfp_Alert_CustomOkCabcelAlert_ResStr(AlertType type, const QString& messageKey, const QString& explanationKey,
    const QString& defaultTitle, const QString& alternateTitle)
{
    return customAlert(type, fromKey(messageKey), explanationFromKey(explanationKey), defaultTitle, alternateTitle);
}

bool mfp_Alert_CustomOkCabcelAlert_NSStr(AlertType type, const QString& message, const QString& explanation,
    const QString& defaultTitle, const QString& alternateTitle)
{
    return customAlert(type, fromText(message), explanation, defaultTitle, alternateTitle);
}

// The window is handed to run to carry the sheet, so no MouseBlock is used here. The explanation
// is shown for type 0 as well, unlike in the OK alerts that go through okAlert.
void mfp_Alert_StdOkAlertSheet_ResStr(
    QWidget* window, AlertType type, const QString& messageKey, const QString& explanationKey)
{
    AlertService::shared().beep();
    run(fromKey(messageKey), explanationFromKey(explanationKey), okTitle(), QString(), type, window);
}

void mfp_Exe_Alert_StdOkAlertSheet_NSStr(
    QWidget* window, AlertType type, const QString& message, const QString& explanation)
{
    AlertService::shared().beep();
    run(fromText(message), explanation, okTitle(), QString(), type, window);
}

// True for OK. The answer is returned directly, so the call lasts until the user has chosen,
// although it is a sheet.
bool mfp_Exe_Alert_StdOkCancelAlertSheet_NSStr(
    QWidget* window, AlertType type, const QString& message, const QString& explanation)
{
    AlertService::shared().beep();
    return run(fromText(message), explanation, okTitle(), cancelTitle(), type, window);
}

// Success returns before the beep and the log entry, so callers may pass on any status without
// testing it first. The window is blocked, not used as a parent.
void mfp_Alert_ForWriteFile(StatusCode status, QWidget* window, const QString& folder)
{
    if (status == kNoErr)
        return;
    const WriteError error = writeError(status, folder);
    okAlert(error.type, error.message, QString(), window, nullptr);
}

// Success gives a null string. Otherwise writeError logs on each call, so showing this text and
// also calling mfp_Alert_ForWriteFile would log one failure twice.
QString mfp_Alert_TextForWriteFile(StatusCode status, const QString& folder)
{
    return status == kNoErr ? QString() : writeError(status, folder).message.text;
}

// The limit fills both width and height: 5000 puts "5000" into each of the two places in the text.
void mfp_Alert_ForOversizedPage(std::int32_t limit)
{
    const QString key = QStringLiteral("IDS_TESRX_MSG_109");
    const QString side = QString::number(limit);
    okAlert(0, { key, LocalizedString(key).arg(side, side) }, QString(), nullptr, nullptr);
}

void mfp_Alert_ForDamagedFile(const QString& file, QWidget* window)
{
    const QString key = QStringLiteral("IDS_FILE_DAMAGED");
    qCWarning(lcAlert) << "cannot read" << file;
    okAlert(2, { key, LocalizedString(key).arg(QDir::toNativeSeparators(file)) }, QString(), window, nullptr);
}

// Exactly one alert appears whenever the answer is false. Unreadable leaves the switch and shares
// the damaged-file alert below it, which also logs the path.
bool mfp_Alert_UnlessOurPdf(const QString& file, QWidget* window)
{
    switch (CPDFImport::PDFOriginAtPath(file)) {
    case CPDFImport::PdfOrigin::Ours: return true;
    case CPDFImport::PdfOrigin::Foreign:
        okAlert(2, fromKey(QStringLiteral("IDS_SAVEPDF_MSG_26")), QString(), window, nullptr);
        return false;
    case CPDFImport::PdfOrigin::Unreadable: break;
    }
    mfp_Alert_ForDamagedFile(file, window);
    return false;
}

// Call this only after a failure: kNoErr is not filtered out here and would be asked about with
// the generic message. The question is always a warning (2), whatever type writeError found, and
// the caller must act on the answer, as nothing is retried or discarded here.
WriteFailureAnswer mfp_Alert_ForWriteFileChoice(StatusCode status, const QString& folder)
{
    const WriteError error = writeError(status, folder);
    AlertService& service = AlertService::shared();
    service.beep();
    AlertRequest request;
    request.messageKey = error.message.key;
    request.messageText = error.message.text;
    request.alertType = 2;
    // The answer is an index into this list, so the order must match the cases of the switch
    // below: 0 tries again, 1 discards, 2 picks another folder.
    request.buttons = {LocalizedString(QStringLiteral("IDS_WRITE_TRY_AGAIN")),
        LocalizedString(QStringLiteral("IDS_WRITE_DISCARD_PAGES")),
        LocalizedString(QStringLiteral("IDS_WRITE_OTHER_FOLDER"))};
    request.protectsWork = true;
    switch (service.runAlert(request)) {
    case 0: return WriteFailureAnswer::TryAgain;
    case 1: return WriteFailureAnswer::Discard;
    case 2: return WriteFailureAnswer::OtherFolder;
    default:
        // Nobody answered: the session ended. The pages wait for the next start.
        gMFPGlobal.pagesWaitForNextStart = true;
        return WriteFailureAnswer::Later;
    }
}

// True means the data is missing and the user has been told, so the caller should not start
// recognition. The log entry and the alert come only in that case.
bool mfp_Alert_ForMissingOcrLanguage(std::int32_t regionCode, QWidget* window)
{
    const QString language = OcrLanguages::languageForRegion(regionCode);
    if (OcrLanguages::isInstalled(language))
        return false;
    // A region without a row still needs a name to show, so the first language of the long list
    // stands in.
    const OcrLanguages::Row* row = OcrLanguages::rowForRegion(regionCode);
    const QString name = LocalizedString(QString::fromLatin1(row ? row->textKey : OcrLanguages::longList()[0].textKey));
    const QString key = QStringLiteral("IDS_OCR_LANGUAGE_MISSING");
    qCWarning(lcAlert) << "text recognition data missing for" << language;
    okAlert(0, { key, LocalizedString(key).arg(name, OcrLanguages::debianPackage(language)) }, QString(), window,
            nullptr);
    return true;
}

namespace {

struct DesktopHelperTexts {
    DesktopJob job;
    const char* noProgramKey;
    const char* failedKey;
};

// Each job needs a row: the search in mfp_Alert_ForDesktopHelper shows nothing for a job it does
// not find here.
constexpr DesktopHelperTexts kDesktopHelperTexts[] = {
    { DesktopJob::Mail, "IDS_NO_MAIL_PROGRAM", "IDS_ERROR5_MSG_1" },
    { DesktopJob::ShowFolder, "IDS_NO_FILE_MANAGER", "IDS_FOLDER_NOT_SHOWN" },
    { DesktopJob::Help, "IDS_NO_WEB_BROWSER", "IDS_ERROR10_MSG_1" },
    { DesktopJob::OpenDocument, "IDS_NO_DOCUMENT_PROGRAM", "IDS_ERROR7_MSG_1" },
};

} // namespace

// NoProgram picks the text about the missing program; every other end except HandedOn counts as a
// failure of the program. Mail with NoProgram, for example, shows IDS_NO_MAIL_PROGRAM.
void mfp_Alert_ForDesktopHelper(DesktopJob job, HelperEnd end)
{
    if (end == HelperEnd::HandedOn)
        return;
    for (const DesktopHelperTexts& row : kDesktopHelperTexts) {
        if (row.job == job) {
            okAlert(2, fromKey(QLatin1String(end == HelperEnd::NoProgram ? row.noProgramKey : row.failedKey)),
                    QString(), nullptr, nullptr);
            return;
        }
    }
}

// The job is captured by value, so the callback stays valid when the helper ends long after this
// call has returned.
ProcessLauncher::HelperEnded mfp_Alert_OnDesktopHelperEnd(DesktopJob job)
{
    return [job](HelperEnd end) { mfp_Alert_ForDesktopHelper(job, end); };
}
