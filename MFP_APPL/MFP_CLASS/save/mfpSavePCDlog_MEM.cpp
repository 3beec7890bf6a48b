/*
 * Asks for a destination folder, optionally with today's sub-folder, and closes with OK after
 * checking that folder. mfpSavePCDlog_MEM has the folder part and leaves an empty place in its
 * layout; MFPSavePDF_MEM fills it with a PDF conversion switch and a settings button. A caller
 * runs mInitDlog, then mStartDialog, then reads the results. The view passed to mStartDialog is
 * there for ok(), which tries out the folder only when that view has a roster.
 */
#include "mfpSavePCDlog_MEM.h"

#include "mfpAlert.h"
#include "mfpUtil.h"

#include "DialogButtonRow.h"
#include "DialogService.h"
#include "DirInfo.h"
#include "LocalizedString.h"
#include "PicView.h"
#include "RegionCode.h"
#include "SharedSlot.h"
#include "mfpFile.h"

#include <QCheckBox>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constinit SharedSlot<MFPSavePDF_MEM> sharedMFPSavePDF_MEMSlot;

QString savePcMemText(const char* key)
{
    return LocalizedString(QString::fromLatin1(key));
}

void noDestination(QWidget* dialog)
{
    mfp_Alert_StdOkAlert_ResStr(2, QStringLiteral("ERR_MSG_PC_SAVE_NO_DEST_FOLDER"), QString(), dialog, nullptr);
}

} // namespace

mfpSavePCDlog_MEM::mfpSavePCDlog_MEM()
{
    mHead = SaveDialogParts::FolderHead::make(this, QStringLiteral("mfpSavePCDlog_MEM"), "IDS_SUB_MSG_8",
                                              [this] { mAct_SelectDestDir(); }, [this] { mAct_TodayDirCB(); });
    QVBoxLayout* layout = mHead.layout;
    mHead.grid->setColumnStretch(1, 1);
    layout->addLayout(mHead.grid);
    // Stays empty in this class. It is added before the launch switch, so whatever a derived
    // constructor puts in appears above that switch.
    mExtraPlace = new QVBoxLayout;
    layout->addLayout(mExtraPlace);
    mLaunchApplCB = SaveDialogParts::makeLaunchSwitch(this);
    layout->addWidget(mLaunchApplCB);

    addDialogButtonRow(this, layout, savePcMemText("IDS_SAVEPDF_MSG_21"), savePcMemText("IDS_KEEP1_MSG_20"), [this] { ok(); },
                       [this] { cancel(); }, &mOK, &mCancel);
}

mfpSavePCDlog_MEM::~mfpSavePCDlog_MEM() = default;

void mfpSavePCDlog_MEM::mInitDlog(const QString& destDir, bool saveTo, bool launchDoc)
{
    mDestDir = SaveDialogParts::resolvedFolder(destDir);
    mCreateTodayDir = saveTo;
    mLaunchAppl = launchDoc;
    // The first argument is 0 throughout this dialog, so the path shown here and the ones checked
    // in ok() are built alike.
    mSetDestPathText(saveTo ? mfp_File_MakePathTodaySubDir(0, mDestDir) : mDestDir);
    mHead.todayDir->setChecked(saveTo);
    mLaunchApplCB->setChecked(launchDoc);
}

int mfpSavePCDlog_MEM::mStartDialog(PicView* view)
{
    mPicView = view;
    const int result = DialogService::shared().runModal(*this);
    hide();
    // The view is borrowed for the run. Clearing it keeps a pointer to a view that may be gone out
    // of the next use.
    mPicView = nullptr;
    return result;
}

void mfpSavePCDlog_MEM::mSetDestPathText(const QString& path)
{
    SaveDialogParts::showPath(mHead.destPath, path);
}

void mfpSavePCDlog_MEM::mAct_SelectDestDir()
{
    if (!SaveDialogParts::chooseFolder(this, &mDestDir))
        return;
    // The switch's handler redraws the path, so the new folder shows with or without today's
    // sub-folder as the switch stands.
    mAct_TodayDirCB();
}

void mfpSavePCDlog_MEM::mAct_TodayDirCB()
{
    mSetDestPathText(mHead.todayDir->isChecked() ? mfp_File_MakePathTodaySubDir(0, mDestDir) : mDestDir);
}

// Runs its checks in turn; the first that fails shows its alert and leaves the dialog open. Folder
// paths come first, then length, and last a trial of the folder itself, which touches the disk.
void mfpSavePCDlog_MEM::ok()
{
    const bool today = mHead.todayDir->isChecked();
    if (!mfp_Util_CheckFilePath(mDestDir, true, this))
        return;
    // The sub-folder has a check of its own, because a good base folder says nothing about a path
    // one level deeper.
    if (today && !mfp_Util_CheckFilePath(mfp_File_MakePathTodaySubDir(0, mDestDir), false, this))
        return;
    if (mHead.destPath->text().isEmpty()) {
        noDestination(this);
        return;
    }
    if (!mfp_Util_ValidateFilePathLen(mDestDir)) {
        mfp_Alert_StdOkAlert_ResStr(2, QStringLiteral("IDS_ERROR13_MSG_1"), QString(), this, nullptr);
        return;
    }
    // Stored before the folder trial, so these may change even when the dialog then stays open.
    // They are meant to be read after OK.
    mCreateTodayDir = today;
    mLaunchAppl = mLaunchApplCB->isChecked();
    // Without a view or its roster the dialog accepts here, and no folder is created or examined.
    if (!mPicView || !mPicView->mGetRoster()) {
        done(1);
        return;
    }

    // The sub-folder is made to learn that it can be; the save task makes
    // it again after OK. Only a folder made here is taken away again: one
    // the user had already is left as it was, empty or not.
    QString folder = mDestDir;
    // Stays false when the switch is off or the sub-folder was there before; the removal below
    // depends on it.
    bool created = false;
    if (today) {
        const StatusCode status = mfp_File_CreateTodaySubDir(mDestDir, &folder, &created);
        if (status != kNoErr) {
            mfp_Alert_ForWriteFile(status, this, mfp_File_MakePathTodaySubDir(0, mDestDir));
            return;
        }
    }
    // Must be read before the removal, while the folder still exists.
    const DirInfo info = DirInfo::forFolder(folder);
    // rmdir removes empty folders only, so the trial folder stays if something has been put into
    // it in the meantime.
    if (created)
        QDir().rmdir(folder);
    if (!info.ok) {
        mfp_Alert_StdOkAlert_ResStr(0, QStringLiteral("IDS_ERROR1_MSG_4"), QString(), this, nullptr);
        return;
    }
    done(1);
}

void mfpSavePCDlog_MEM::cancel()
{
    done(0);
}

MFPSavePDF_MEM& MFPSavePDF_MEM::sharedObject()
{
    return sharedMFPSavePDF_MEMSlot.get();
}

void MFPSavePDF_MEM::setSharedForTest(std::unique_ptr<MFPSavePDF_MEM> dialog)
{
    sharedMFPSavePDF_MEMSlot.set(std::move(dialog));
}

MFPSavePDF_MEM* MFPSavePDF_MEM::existing()
{
    return sharedMFPSavePDF_MEMSlot.peek();
}

MFPSavePDF_MEM::MFPSavePDF_MEM()
{
    setObjectName(QStringLiteral("MFPSavePDF_MEM"));
    auto* row = new QHBoxLayout;
    mCreateSearchPDFCB = new QCheckBox(savePcMemText("IDS_KEEP5_MSG_1"), this);
    mCreateSearchPDFCB->setObjectName(QStringLiteral("mCreateSearchPDFCB"));
    mCreateSearchPDFCB->setToolTip(savePcMemText("IDS_KEEP5_MSG_2"));
    mPDFSettingBtn = new QPushButton(savePcMemText("IDS_KEEP5_MSG_3"), this);
    mPDFSettingBtn->setObjectName(QStringLiteral("mPDFSettingBtn"));
    mPDFSettingBtn->setToolTip(savePcMemText("IDS_KEEP5_MSG_4"));
    row->addWidget(mCreateSearchPDFCB, 1);
    row->addWidget(mPDFSettingBtn);
    // The base constructor has already run, so the place exists and sits between the folder part
    // and the launch switch.
    mExtraPlace->addLayout(row);
    // clicked is not sent when setChecked is called from code, so mInitDlog has to call the
    // handler itself.
    connect(mCreateSearchPDFCB, &QCheckBox::clicked, this, [this] { mAct_ConvertSearchablePDFCB(); });
    connect(mPDFSettingBtn, &QPushButton::clicked, this, [this] { mAct_PDFSetting(); });

    // Used until mInitDlog brings the caller's region code.
    mPdf.regCode = RegionCode::current();
}

// Call it before the run: mInitDlog sets the searchable flag and region code but not these three
// values.
void MFPSavePDF_MEM::setDetailSettingParam(std::int32_t pdfQuality, std::int32_t pdfCorrection,
                                           bool pdfQualityAvailable)
{
    mPdf.preset(pdfQuality, pdfCorrection, pdfQualityAvailable);
}

void MFPSavePDF_MEM::setEnabledConvertSearchblePDF(bool enabled)
{
    mCreateSearchPDFCB->setEnabled(enabled);
}

// convertPDF sets the switch, while searchablePDF is one of the settings kept in mPdf. They are
// independent: conversion can be on with searchable off.
void MFPSavePDF_MEM::mInitDlog(const QString& destDir, bool saveTo, bool launchDoc, bool convertPDF,
                               bool searchablePDF, std::int32_t pdfRegCode)
{
    mPdf.searchable = searchablePDF;
    mPdf.regCode = pdfRegCode;
    mCreateSearchPDFCB->setChecked(convertPDF);
    mAct_ConvertSearchablePDFCB();
    // Named in full because this class's own mInitDlog hides the one of the base class.
    mfpSavePCDlog_MEM::mInitDlog(destDir, saveTo, launchDoc);
}

// Reads the switch itself and not a value stored at OK, so after Cancel it still shows what the
// user last clicked.
bool MFPSavePDF_MEM::isConvertPDF() const
{
    return mCreateSearchPDFCB->isChecked();
}

// The PDF settings can be opened only while conversion is switched on.
void MFPSavePDF_MEM::mAct_ConvertSearchablePDFCB()
{
    mPDFSettingBtn->setEnabled(mCreateSearchPDFCB->isChecked());
}

void MFPSavePDF_MEM::mAct_PDFSetting()
{
    SaveDialogParts::runPdfSettingSheet(this, mPdf, _detailEnable);
}
