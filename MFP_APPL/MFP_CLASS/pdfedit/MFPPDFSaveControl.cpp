/*
 * Asks the user how and where to save a PDF, as a modal Qt dialog whose answers stay in its
 * members. A caller fills it with initPDFSaveDialog, runs it with openPDFSaveDialog and, on 1,
 * reads the getters. Button and popup signals lead to the act_ methods, which move values between
 * the widgets and the members. The name is stored just by act_Ok after its checks, while the
 * folder, the date choice and the PDF options change as soon as the user sets them. The getters
 * therefore describe an accepted save only after openPDFSaveDialog has answered 1.
 */
#include "MFPPDFSaveControl.h"

#include "LocalizedString.h"
#include "SharedSlot.h"
#include "OcrLanguageList.h"
#include "mfpAlert.h"
#include "mfpFile.h"
#include "mfpPDFSettingDlogDelegate.h"
#include "mfpStr.h"
#include "mfpUtil.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWindow>

namespace {

// constinit makes the compiler insist on constant initialisation, so the slot is ready before any
// static constructor runs.
constinit SharedSlot<MFPPDFSaveControl> sharedSaveControlSlot;

// Holds the test runner in a function-local static, built at the first call. An empty function
// means that the real modal dialog runs.
std::function<int(MFPPDFSaveControl&)>& saveControlRunner()
{
    static std::function<int(MFPPDFSaveControl&)> runner;
    return runner;
}

QString saveControlText(const char* key)
{
    return LocalizedString(QString::fromLatin1(key));
}

// Resolves symbolic links and dot parts, so one folder is kept under one path. canonicalFilePath()
// answers an empty string for a path that does not exist; the folder is then kept as given, so
// that the later check can still name it.
QString resolvedFolder(const QString& folder)
{
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    return canonical.isEmpty() ? folder : canonical;
}

} // namespace

MFPPDFSaveControl& MFPPDFSaveControl::sharedPDFSaveControl()
{
    return sharedSaveControlSlot.get();
}

void MFPPDFSaveControl::setSharedForTest(std::unique_ptr<MFPPDFSaveControl> control)
{
    sharedSaveControlSlot.set(std::move(control));
}

void MFPPDFSaveControl::setRunnerForTest(std::function<int(MFPPDFSaveControl&)> runner)
{
    saveControlRunner() = std::move(runner);
}

// Builds the widgets once; the contents that vary from save to save come from initPDFSaveDialog.
// The popup has no rows until then.
MFPPDFSaveControl::MFPPDFSaveControl(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("PDFSaveEX"));
    setWindowTitle(saveControlText("IDS_SAVEPDF_MSG_1"));
    setModal(true);

    oHeadInfo = new QLabel(saveControlText("IDS_SAVEPDF_MSG_2"));
    oHeadInfo->setWordWrap(true);
    oDest_Title = new QLabel(saveControlText("IDS_SAVEPDF_MSG_18"));
    oDestPath = new QLabel;
    oDestPath->setObjectName(QStringLiteral("destPath"));
    oDestPath->setMinimumWidth(300);
    oDestPath->setFrameShape(QFrame::StyledPanel);
    oSelectDirButton = new QPushButton(saveControlText("IDS_SAVEPDF_MSG_12"));
    oSelectDirButton->setToolTip(saveControlText("IDS_KEEP2_MSG_3"));
    oCreateTodayDirCB = new QCheckBox(saveControlText("IDS_SAVEPDF_MSG_20"));
    oCreateTodayDirCB->setObjectName(QStringLiteral("todayBox"));
    oCreateTodayDirCB->setToolTip(saveControlText("IDS_KEEP2_MSG_4"));
    oFileKindPop_Title = new QLabel(saveControlText("IDS_SAVEPDF_MSG_3"));
    oFileKindPop = new QComboBox;
    oFileKindPop->setObjectName(QStringLiteral("kindPopup"));
    oFileKindPop->setToolTip(saveControlText("IDS_KEEP2_MSG_2"));
    oPDFSettingButton = new QPushButton(saveControlText("IDS_ONECLICK_DLG_MSG_80"));
    oPDFSettingButton->setToolTip(saveControlText("IDS_KEEP2_MSG_6"));
    oFileName_Title = new QLabel(saveControlText("IDS_SAVEPDF_MSG_17"));
    oFileName = new QLineEdit;
    oFileName->setObjectName(QStringLiteral("nameField"));
    oFileName->setToolTip(saveControlText("IDS_KEEP2_MSG_1"));
    oOK = new QPushButton(saveControlText("IDS_SAVEPDF_MSG_21"));
    oOK->setObjectName(QStringLiteral("okButton"));
    oOK->setDefault(true);
    oCancel = new QPushButton(saveControlText("IDS_SAVEPDF_MSG_22"));
    oCancel->setObjectName(QStringLiteral("cancelButton"));

    auto* grid = new QGridLayout;
    grid->addWidget(oDest_Title, 0, 0);
    grid->addWidget(oDestPath, 0, 1);
    grid->addWidget(oSelectDirButton, 0, 2);
    grid->addWidget(oCreateTodayDirCB, 1, 1, 1, 2);
    grid->addWidget(oFileKindPop_Title, 2, 0);
    grid->addWidget(oFileKindPop, 2, 1);
    grid->addWidget(oPDFSettingButton, 2, 2);
    grid->addWidget(oFileName_Title, 3, 0);
    grid->addWidget(oFileName, 3, 1, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(oCancel);
    buttons->addWidget(oOK);
    // Constructed on the dialog, this layout makes it the parent of all widgets added directly or
    // through the nested layouts. The dialog deletes them, so the members are plain pointers.
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(oHeadInfo);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    connect(oOK, &QPushButton::clicked, this, [this] { act_Ok(); });
    connect(oCancel, &QPushButton::clicked, this, [this] { act_Cancel(); });
    connect(oSelectDirButton, &QPushButton::clicked, this, [this] { act_SelectDestDir(); });
    connect(oPDFSettingButton, &QPushButton::clicked, this, [this] { act_SettingPDF(); });
    connect(oCreateTodayDirCB, &QCheckBox::toggled, this, [this] { act_TodayDirCB(); });
    // activated is emitted for a choice by the user and not for setCurrentIndex(), unlike toggled
    // above, which setChecked() emits as well. initPDFSaveDialog has to allow for both.
    connect(oFileKindPop, &QComboBox::activated, this, [this] { act_ChangeFileKindPop(); });

    adjustSize();
    mfp_Str_SetAppropriateFontSizeInNSButton(*oPDFSettingButton);
    mfp_Str_SetAppropriateFontSizeInTextField(*oFileKindPop_Title);
    // A starting value, in force until initPDFSaveDialog or the settings sheet replaces it.
    _PDFRegCode = OcrLanguageList::systemRegionCode();
}

MFPPDFSaveControl::~MFPPDFSaveControl() = default;

void MFPPDFSaveControl::initPDFSaveDialog(const QString& name, const QString& destDir, bool noMultiPDF,
    std::int32_t fileKind, bool saveTo, bool searchablePDF, std::int32_t pdfRegCode)
{
    _createTodayDir = saveTo;
    _searchablePDF = searchablePDF;
    _PDFRegCode = pdfRegCode;
    _fileKind = fileKind;
    _noMultiPDF = noMultiPDF;
    oFileKindPop->clear();
    oFileKindPop->addItem(saveControlText("IDS_KEEP1_MSG_11"));
    if (!noMultiPDF)
        oFileKindPop->addItem(saveControlText("IDS_KEEP1_MSG_12"));
    // The last row is the starting choice: with two rows it is index 1, kind 3 (multi-page); with
    // noMultiPDF there is one row, index 0, kind 2 (per page).
    oFileKindPop->setCurrentIndex(oFileKindPop->count() - 1);
    // Changing the row from code emits no activated signal, so the handler is called by hand to
    // bring _fileKind in line with the popup.
    act_ChangeFileKindPop();
    _prevFileKind = _fileKind;
    oFileName->setText(name);
    _destDir = resolvedFolder(destDir);
    // Only the displayed path gets the dated sub-folder. _destDir stays the base folder, so
    // whoever reads destPath() must also look at isCreateTodayDir().
    setDestPathText(saveTo ? mfp_File_MakePathTodaySubDir(0, _destDir) : _destDir);
    oFileName->setFocus();
    // setChecked() would otherwise run act_TodayDirCB and build the path a second time. The
    // blocker works until the end of this method.
    const QSignalBlocker quiet(oCreateTodayDirCB);
    oCreateTodayDirCB->setChecked(saveTo);
}

int MFPPDFSaveControl::openPDFSaveDialog(QWidget* over)
{
    if (saveControlRunner())
        return saveControlRunner()(*this);
    // The editor floats above the other windows: the dialog must stand above it.
    setWindowFlag(Qt::WindowStaysOnTopHint, over != nullptr);
    // A widget without a native window of its own has a null windowHandle(); in that case the
    // stay-on-top flag alone has to do.
    if (over && over->windowHandle()) {
        // Called for its side effect: it forces the native window into being, without which
        // windowHandle() on the next line could be null before the first show.
        winId();
        windowHandle()->setTransientParent(over->windowHandle());
    }
    return exec() == QDialog::Accepted ? 1 : 0;
}

void MFPPDFSaveControl::setDetailSettingParam(std::int32_t quality, std::int32_t correction, bool qualityAvailable)
{
    _PDFQuality = quality;
    _PDFCorrection = correction;
    _PDFQualityAvailable = qualityAvailable;
}

// Turns the popup row into a kind number, which depends on whether the multi-page row is present.
// An empty popup has row -1 and gives 0, which act_Ok turns away.
std::int32_t MFPPDFSaveControl::currentFilePopKindIdx2FileKind() const
{
    const int index = oFileKindPop->currentIndex();
    if (!_noMultiPDF) {
        switch (index) {
        case 0: return 2;
        case 1: return 3;
        case 2: return 4;
        default: return 0;
        }
    }
    // Without the multi-page row the numbering closes up: row 1 means 4 here, where it means 3
    // above.
    switch (index) {
    case 0: return 2;
    case 1: return 4;
    default: return 0;
    }
}

// The tests run in order and the first that fails decides the message, so an empty name is
// reported as empty and not as a bad path.
QString MFPPDFSaveControl::nameRefusal(const QString& name, const QString& folder)
{
    if (name.isEmpty())
        return QStringLiteral("IDS_ERROR9_MSG_9");
    // size() counts UTF-16 units: 64 pass and 65 are refused, and a character outside the basic
    // plane counts as two.
    if (name.size() > kMaxNameLength)
        return QStringLiteral("IDS_ERROR9_MSG_8");
    // arg() with two strings fills both places in one pass, so a folder whose own name contains %2
    // is left as it is.
    if (!mfp_Util_ValidateFilePathLen(QStringLiteral("%1/%2").arg(folder, name)))
        return QStringLiteral("IDS_ERROR13_MSG_1");
    // The leading dot test also catches "." and "..", besides names that Unix treats as hidden.
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char(':')) || name.startsWith(QLatin1Char('.')))
        return QStringLiteral("IDS_ERROR4_MSG_11");
    return {};
}

void MFPPDFSaveControl::act_Ok()
{
    if (!mfp_Util_CheckFilePath(_destDir, true, this))
        return;
    // With the box ticked the files go into the dated folder, so that path has to pass as well as
    // its base.
    if (oCreateTodayDirCB->isChecked() && !mfp_Util_CheckFilePath(mfp_File_MakePathTodaySubDir(0, _destDir), false, this))
        return;
    _fileKind = currentFilePopKindIdx2FileKind();
    if (_fileKind < 2 || _fileKind > 4)
        return;
    const QString name = oFileName->text();
    const QString refusal = nameRefusal(name, _destDir);
    if (!refusal.isEmpty()) {
        // This message has a place for the limit, so it is filled with 64 before it is shown; the
        // others go out by key alone.
        if (refusal == QLatin1String("IDS_ERROR9_MSG_8"))
            mfp_Alert_StdOkAlert_Filled(2, refusal, LocalizedString(refusal).arg(kMaxNameLength), this);
        else
            mfp_Alert_StdOkAlert_ResStr(2, refusal, QString(), this, nullptr);
        oFileName->setFocus();
        return;
    }
    _nameFile = name;
    if (oDestPath->text().isEmpty()) {
        // Nothing to save into: say so instead of staying open silently.
        mfp_Alert_StdOkAlert_ResStr(2, QStringLiteral("IDS_ERROR9_MSG_10"), QString(), this, nullptr);
        return;
    }
    _createTodayDir = oCreateTodayDirCB->isChecked();
    accept();
}

void MFPPDFSaveControl::act_Cancel()
{
    reject();
}

// _prevFileKind follows only kinds 2 and 3. Going from 3 to 4 sets _fileKind to 4 and leaves
// _prevFileKind at 3.
void MFPPDFSaveControl::act_ChangeFileKindPop()
{
    _fileKind = currentFilePopKindIdx2FileKind();
    if (_fileKind == kKindPerPage || _fileKind == kKindMultiPage)
        _prevFileKind = _fileKind;
}

void MFPPDFSaveControl::act_SelectDestDir()
{
    const QString chosen = QFileDialog::getExistingDirectory(this, QString(), _destDir);
    // A cancelled folder chooser returns an empty string; like a folder that fails the check, it
    // leaves the present destination alone.
    if (chosen.isEmpty() || !mfp_Util_CheckFilePath(chosen, true, this))
        return;
    _destDir = resolvedFolder(chosen);
    setDestPathText(_createTodayDir ? mfp_File_MakePathTodaySubDir(0, _destDir) : _destDir);
}

void MFPPDFSaveControl::act_TodayDirCB()
{
    _createTodayDir = oCreateTodayDirCB->isChecked();
    setDestPathText(_createTodayDir ? mfp_File_MakePathTodaySubDir(0, _destDir) : _destDir);
}

void MFPPDFSaveControl::act_SettingPDF()
{
    mfpPDFSettingDlogDelegate& sheet = mfpPDFSettingDlogDelegate::shared();
    // The sheet is one shared object, so it is loaded with this dialog's values before each start,
    // and read back only when it answers 1.
    sheet.mSetNewOption(_PDFQuality, _PDFCorrection, _PDFQualityAvailable);
    if (sheet.mStartDlog(this, _searchablePDF, _PDFRegCode, _detailEnable) != 1)
        return;
    _searchablePDF = sheet.mGetSearchable();
    _PDFRegCode = sheet.mGetPDFRegCode();
    _PDFQuality = sheet.mGetCompressType();
    // Packs two switches into one number: tilt alone is 2, rotation alone 4, both 6, neither 0.
    _PDFCorrection = (sheet.mGetTiltCorrect() ? 2 : 0) + (sheet.mGetRotate() ? 4 : 0);
}

// The label may hold a shortened text, so the full path goes into the tooltip. Code that needs the
// folder must take _destDir, not the label's text.
void MFPPDFSaveControl::setDestPathText(const QString& path)
{
    mfp_Str_MakeEllipsisStringInTextField(*oDestPath, path);
    oDestPath->setToolTip(path);
}
