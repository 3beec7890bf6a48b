/*
 * Builds a modal form whose widgets hold the user's choices, and the getters read them straight
 * from the widgets, so the results can still be fetched after the dialog closes, as long as the
 * object lives. Changing the file kind switches the PDF settings button. OK goes through accept(),
 * which tests the name, then the folder, then the caller's check, and closes the dialog only when
 * all of them pass.
 */
#include "DriverScanSaveDialog.h"

#include "mfpAlert.h"
#include "mfpSaveFileParam.h"

#include "DialogService.h"
#include "LocalizedString.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

namespace {

QString kindText(SaveFileKind kind)
{
    switch (kind) {
    case SaveFileKind::Jpeg: return QStringLiteral("JPEG");
    case SaveFileKind::Tiff: return QStringLiteral("TIFF");
    case SaveFileKind::Pict: return QStringLiteral("PICT");
    case SaveFileKind::Pdf: return LocalizedString(QStringLiteral("IDS_KEEP1_MSG_11"));
    case SaveFileKind::MultiPdf: return LocalizedString(QStringLiteral("IDS_KEEP1_MSG_12"));
    // A kind without a text of its own shows its number, so its entry is still readable and can be
    // chosen.
    default: return QString::number(int(kind));
    }
}

} // namespace

DriverScanSaveDialog::DriverScanSaveDialog(const QList<SaveFileKind>& kinds, const QString& baseName,
                                           const QString& folder, bool todaysFolder,
                                           std::function<bool(SaveFileKind, QWidget*)> check, QWidget* parent)
    : QDialog(parent), mCheck(std::move(check))
{
    setObjectName(QStringLiteral("mfpSavePCDlog"));
    setWindowTitle(LocalizedString(QStringLiteral("IDS_SUB_MSG_4")));
    setWindowModality(Qt::ApplicationModal);

    mFileKindPop = new QComboBox(this);
    mFileKindPop->setObjectName(QStringLiteral("fileKind"));
    // The enum value travels as item data, because the shown text may be localized and is not
    // mapped back to a kind.
    for (const SaveFileKind kind : kinds)
        mFileKindPop->addItem(kindText(kind), int(kind));
    mFileName = new QLineEdit(baseName, this);
    mFileName->setObjectName(QStringLiteral("fileName"));
    mFolder = new QLineEdit(folder, this);
    mFolder->setObjectName(QStringLiteral("folder"));
    // Room for a usual path, so the user sees where the files go.
    mFolder->setMinimumWidth(mFolder->fontMetrics().averageCharWidth() * 48);
    auto* choose = new QPushButton(LocalizedString(QStringLiteral("IDS_DRIVERSAVE_CHOOSE")), this);
    choose->setObjectName(QStringLiteral("chooseFolder"));
    connect(choose, &QPushButton::clicked, this, [this] { chooseFolder(); });

    mTodaysFolderCB = new QCheckBox(LocalizedString(QStringLiteral("IDS_DRIVERSAVE_TODAY")), this);
    mTodaysFolderCB->setObjectName(QStringLiteral("todaysFolder"));
    mTodaysFolderCB->setChecked(todaysFolder);
    mOpenFolderCB = new QCheckBox(LocalizedString(QStringLiteral("IDS_KEEP1_MSG_17")), this);
    mOpenFolderCB->setObjectName(QStringLiteral("openFolder"));
    mPdfSettings = new QPushButton(LocalizedString(QStringLiteral("IDS_ONECLICK_DLG_MSG_80")), this);
    mPdfSettings->setObjectName(QStringLiteral("pdfSettings"));
    mPdfSettings->setToolTip(LocalizedString(QStringLiteral("IDS_KEEP2_MSG_6")));
    // mPdf is read at the click, so settings preset through setPdfDetail() after construction are
    // the ones the sheet starts from.
    connect(mPdfSettings, &QPushButton::clicked, this,
            [this] { SaveDialogParts::runPdfSettingSheet(this, mPdf, true); });
    connect(mFileKindPop, &QComboBox::currentIndexChanged, this, [this] { kindChanged(); });
    // Filling the list moved its index from -1 to 0 before the connection above existed, so the
    // button's first state has to be set by hand.
    kindChanged();

    auto* kindRow = new QHBoxLayout;
    kindRow->addWidget(mFileKindPop, 1);
    kindRow->addWidget(mPdfSettings);

    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(mFolder, 1);
    folderRow->addWidget(choose);
    auto* form = new QFormLayout(this);
    form->addRow(LocalizedString(QStringLiteral("IDS_DRIVERSAVE_KIND")), kindRow);
    form->addRow(LocalizedString(QStringLiteral("IDS_DRIVERSAVE_NAME")), mFileName);
    form->addRow(LocalizedString(QStringLiteral("IDS_DRIVERSAVE_FOLDER")), folderRow);
    form->addRow(QString(), mTodaysFolderCB);
    form->addRow(QString(), mOpenFolderCB);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // accept() is virtual, so OK lands in this class's version with its tests. Cancel goes to
    // reject() and skips them.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
}

QList<SaveFileKind> DriverScanSaveDialog::offeredKinds() const
{
    QList<SaveFileKind> kinds;
    for (int i = 0; i < mFileKindPop->count(); ++i)
        kinds << static_cast<SaveFileKind>(mFileKindPop->itemData(i).toInt());
    return kinds;
}

SaveFileKind DriverScanSaveDialog::kind() const
{
    // Needs at least one offered kind: with an empty list the data is invalid, toInt() gives 0,
    // and the result is no choice of the user.
    return static_cast<SaveFileKind>(mFileKindPop->currentData().toInt());
}

QString DriverScanSaveDialog::baseName() const
{
    // Blanks at both ends are dropped, so a name made only of blanks counts as empty in accept().
    return mFileName->text().trimmed();
}

QString DriverScanSaveDialog::folder() const
{
    // Returned exactly as typed, without the trimming the base name gets.
    return mFolder->text();
}

bool DriverScanSaveDialog::todaysFolder() const
{
    return mTodaysFolderCB->isChecked();
}

void DriverScanSaveDialog::setOpenFolder(bool open)
{
    mOpenFolderCB->setChecked(open);
}

bool DriverScanSaveDialog::openFolder() const
{
    return mOpenFolderCB->isChecked();
}

// The PDF settings belong to the PDF kinds only.
void DriverScanSaveDialog::kindChanged()
{
    const SaveFileKind chosen = kind();
    mPdfSettings->setEnabled(chosen == SaveFileKind::Pdf || chosen == SaveFileKind::MultiPdf);
}

void DriverScanSaveDialog::chooseFolder()
{
    FileChooserRequest request;
    request.title = windowTitle();
    request.startFolder = folder();
    request.parent = this;
    const QString chosen = DialogService::shared().chooseFolder(request);
    // An empty answer means no folder was picked, so the text already in the field stays.
    if (!chosen.isEmpty())
        mFolder->setText(chosen);
}

// Refuses by returning without calling the base class, which keeps the dialog open with its
// entries intact. The first failed test ends the run: for the name "a/b" only the name message
// appears, and the folder is not looked at.
void DriverScanSaveDialog::accept()
{
    // A name with a folder separator would write outside the chosen folder.
    if (baseName().isEmpty() || baseName().contains(QLatin1Char('/'))) {
        mfp_Alert_StdOkAlert_ResStr(2, QStringLiteral("IDS_DRIVERSAVE_BAD_NAME"), {}, this, nullptr);
        return;
    }
    // isDir() is false for empty text, a missing path and a plain file, so one test covers all
    // three.
    if (!QFileInfo(folder()).isDir()) {
        mfp_Alert_StdOkAlert_ResStr(2, QStringLiteral("IDS_DRIVERSAVE_NO_FOLDER"), {}, this, nullptr);
        return;
    }
    // Asked last, since the check may show a message of its own. An empty mCheck lets every kind
    // through.
    if (mCheck && !mCheck(kind(), this))
        return;
    QDialog::accept();
}
