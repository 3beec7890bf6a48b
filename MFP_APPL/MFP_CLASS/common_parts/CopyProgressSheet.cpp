/*
 * Ties the shared progress sheet to the life of one object: making it resets and shows the sheet,
 * destroying it ends the run.
 */
#include "CopyProgressSheet.h"

#include "LocalizedString.h"

#include <QDialog>
#include <QFileInfo>

CopyProgressSheet::CopyProgressSheet(QWidget* window, qint64 maximum, Bar bar)
    : sheet(mfpProgressSheetDelegate::sharedSheetDelegate()), mParent(window)
{
    sheet.mInit(QString(), 0, maximum, 0);
    sheet.mSetSubPrompt1(QString());
    sheet.mSetCopyProgress(bar == Bar::Endless);
    // Like a sheet: the window underneath takes no input meanwhile.
    if (mParent && mParent->isVisible())
        mParent->setEnabled(false);
    sheet.mGetDialog()->setEnabled(true);
    sheet.mGetDialog()->show();
}

CopyProgressSheet::~CopyProgressSheet()
{
    sheet.mAct_End();
    sheet.mSetCopyProgress(false);
    if (mParent)
        mParent->setEnabled(true);
}

void CopyProgressSheet::copying(const QString& name, const QString& folder)
{
    // Only the folder's last part is shown: "/data/Scans" gives "Scans", and a path ending in a
    // slash gives an empty name.
    sheet.mSetSubPrompt1(LocalizedString(QStringLiteral("IDS_TESRX_MSG_119")).arg(name, QFileInfo(folder).fileName()));
}
