// The preferences dialog's widgets: the dialog and its general tab, the
// rows of linked applications, and which tabs the current printer shows.

#include "mfpApplPrefDelegate.h"
#include "mfpApplPrefDelegate_p.h"

#include "CIntakery.h"
#include "CoreAccess.h"
#include "DialogService.h"
#include "GeneralPref.h"
#include "LaunchApplInfo.h"
#include "LocalizedString.h"
#include "mfpAlert.h"
#include "mfpApplPrefLinkTab.h"
#include "MFPGlobalRecord.h"
#include "MFPLanguageSelectDlog.h"
#include "MFPPCInfoManager.h"
#include "mfpSelectMailApplDlogDelegate.h"
#include "mfpUtil.h"
#include "mfpUtilCard.h"
#include "ModelApplication.h"
#include "ModelDescription.h"
#include "ObjectTable.h"
#include "OneClickStoredSettings.h"
#include "PreferenceManager.h"
#include "PrinterPref.h"
#include "PushScanTabRules.h"
#include "Wiring.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QVBoxLayout>

#include <utility>

using namespace ApplPrefPrivate;

// Builds the widgets first and connects them last, because the signal connections use buttons that
// buildGeneralTab creates. The push-scan page is only built here; mInitTabView decides whether it
// becomes a tab.
void mfpApplPrefDelegate::buildDialog()
{
    // The dialog has no parent, so no Qt parent deletes it. The widgets below belong to it,
    // directly or through their own parents, and go when it goes.
    mDialog = new QDialog;
    mDialog->setObjectName(QStringLiteral("ApplPrefDialog"));
    mDialog->setWindowTitle(prefText("IDS_SUB_MSG_3"));
    auto* layout = new QVBoxLayout(mDialog);
    auto* printerRow = new QHBoxLayout;
    printerRow->addWidget(new QLabel(prefText("IDS_SET1_MSG_3"), mDialog));
    w.printerPop = new QComboBox(mDialog);
    w.printerPop->setToolTip(prefText("IDS_SET2_MSG_1"));
    w.printerText = new QLabel(mDialog);
    printerRow->addWidget(w.printerPop, 1);
    printerRow->addWidget(w.printerText, 1);
    layout->addLayout(printerRow);
    // The tab widget must exist before buildGeneralTab runs, since that method makes its page a
    // child of w.tabs.
    w.tabs = new QTabWidget(mDialog);
    w.tabs->addTab(buildGeneralTab(), prefText("IDS_SET1_MSG_2"));
    w.pushTab = buildPushScanTab();
    layout->addWidget(w.tabs);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancelButton = new QPushButton(prefText("IDS_SET1_MSG_13"), mDialog);
    auto* okButton = new QPushButton(prefText("IDS_SET1_MSG_14"), mDialog);
    okButton->setDefault(true);
    buttons->addWidget(cancelButton);
    buttons->addWidget(okButton);
    layout->addLayout(buttons);

    // Using mDialog as the context object ends these connections with the dialog. The lambdas
    // capture this, so the delegate has to outlive any signal the dialog's widgets send.
    QObject::connect(w.folderButton, &QPushButton::clicked, mDialog, [this] { mAct_SelectFolder(); });
    QObject::connect(w.tempFolderButton, &QPushButton::clicked, mDialog, [this] { mAct_SelectTempFolder(); });
    QObject::connect(w.ocrLanguageButton, &QPushButton::clicked, mDialog, [this] { mAct_SelectLanguage(); });
    QObject::connect(w.scannerSelectorButton, &QPushButton::clicked, mDialog, [this] { mAct_LaunchScannerSelector(); });
    // QComboBox::activated comes only from a choice by the user, so filling the list or setting
    // its index in code does not run mAct_PrinterPop. The mailer list below relies on the same
    // behaviour.
    QObject::connect(w.printerPop, &QComboBox::activated, mDialog, [this](int item) { mAct_PrinterPop(item); });
    QObject::connect(w.highSpeedCheck, &QCheckBox::clicked, mDialog, [this](bool on) { mAct_HiSpeedNetworkChk(on); });
    QObject::connect(w.mailListButton, &QPushButton::clicked, mDialog, [this] { mAct_SelectMailAppl(); });
    QObject::connect(w.mailerPop, &QComboBox::activated, mDialog, [this](int item) { selectMailItem(item); });
    // currentChanged also fires when code inserts or removes tabs. The mCountTabs flag is tested
    // at each signal, so clearing it keeps such changes out of the count.
    QObject::connect(w.tabs, &QTabWidget::currentChanged, mDialog, [this](int index) {
        if (mCountTabs)
            countTab(index);
    });
    QObject::connect(okButton, &QPushButton::clicked, mDialog, [this] { ok(); });
    QObject::connect(cancelButton, &QPushButton::clicked, mDialog, [this] { cancel(); });
}

QWidget* mfpApplPrefDelegate::buildGeneralTab()
{
    auto* general = new QWidget(w.tabs);
    auto* grid = new QGridLayout(general);
    grid->addWidget(new QLabel(prefText("IDS_SET1_MSG_4"), general), 0, 0);
    w.folderLabel = new QLabel(general);
    w.folderLabel->setObjectName(QStringLiteral("autoSaveFolder"));
    w.folderLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    w.folderLabel->setMinimumWidth(280);
    grid->addWidget(w.folderLabel, 0, 1);
    w.folderButton = new QPushButton(prefText("IDS_SET1_MSG_5"), general);
    w.folderButton->setObjectName(QStringLiteral("chooseFolder"));
    w.folderButton->setToolTip(prefText("IDS_SET2_MSG_2"));
    grid->addWidget(w.folderButton, 0, 2);
    grid->addWidget(new QLabel(prefText("IDS_PREFERNCE_MSG_1"), general), 1, 0);
    w.tempFolderLabel = new QLabel(general);
    w.tempFolderLabel->setObjectName(QStringLiteral("tempFolder"));
    w.tempFolderLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    grid->addWidget(w.tempFolderLabel, 1, 1);
    w.tempFolderButton = new QPushButton(prefText("IDS_SET1_MSG_5"), general);
    w.tempFolderButton->setObjectName(QStringLiteral("chooseTempFolder"));
    w.tempFolderButton->setToolTip(prefText("IDS_TESRX_MSG_62"));
    grid->addWidget(w.tempFolderButton, 1, 2);

    // The application rows keep fixed places; a missing row moves the rows
    // below it up by kApplRowShift.
    auto* frame = new QGroupBox(prefText("IDS_SET1_MSG_6"), general);
    w.applFrame = frame;
    // The captions are in row order and there must be one for each entry of w.applTitles, because
    // the loop below takes its limit from that array.
    static const char* const titles[] = {"IDS_SET1_MSG_7",  "IDS_SET1_MSG_8",  "IDS_SET1_MSG_9",  "IDS_SET1_MSG_10",
                                         "IDS_SET1_MSG_11", "IDS_SET1_MSG_12", "IDS_SET1_MSG_120"};
    for (std::size_t row = 0; row < w.applTitles.size(); ++row) {
        w.applTitles[row] = new QLabel(prefText(titles[row]), frame);
        w.applValues[row] = new QLabel(frame);
        // The frame has no layout, so positions are set by hand: captions at x 12, values at x
        // 186, one kApplRowShift apart. layOutApplRows uses the same numbers and has to change
        // with these.
        w.applTitles[row]->setGeometry(12, 24 + int(row) * kApplRowShift, 170, 20);
        w.applValues[row]->setGeometry(186, 24 + int(row) * kApplRowShift, 240, 20);
    }
    w.mailerPop = new QComboBox(frame);
    w.mailerPop->setToolTip(prefText("IDS_SET2_MSG_3"));
    w.mailerPop->setGeometry(186, 22 + 5 * kApplRowShift, 200, 24);
    // Row 5 shows the mailer list where the other rows have a value label, so its label stays
    // hidden. layOutApplRows does not show it again.
    mHideObject(w.applValues[5]);
    w.mailListButton = new QPushButton(prefText("IDS_MAIL_ADD_2"), frame);
    w.mailListButton->setToolTip(prefText("IDS_TESRX_MSG_97"));
    // Controls start at y 22 and are 24 high, while labels start at 24 and are 20 high, which
    // centres both on the same line. The list ends at x 386, leaving 6 pixels before the button at
    // 392.
    w.mailListButton->setGeometry(392, 22 + 5 * kApplRowShift, 120, 24);
    w.ocrLanguageButton = new QPushButton(prefText("IDS_PREFERNCE_MSG_23"), frame);
    w.ocrLanguageButton->setToolTip(prefText("IDS_PREFERNCE_MSG_27"));
    w.ocrLanguageButton->setGeometry(392, 22 + 4 * kApplRowShift, 120, 24);
    // With no layout in the frame, nothing else reserves room for its children. The width of 530
    // covers the buttons, which end at x 512.
    frame->setMinimumSize(530, 30 + 7 * kApplRowShift);
    grid->addWidget(frame, 2, 0, 1, 3);

    w.highSpeedCheck = new QCheckBox(prefText("IDS_PREFERNCE_MSG_3"), general);
    w.highSpeedCheck->setToolTip(prefText("IDS_TESRX_MSG_56"));
    grid->addWidget(w.highSpeedCheck, 3, 0, 1, 2);
    w.scannerSelectorButton = new QPushButton(prefText("IDS_SET1_MSG_300"), general);
    grid->addWidget(w.scannerSelectorButton, 3, 2);
    // The empty row 4 takes up spare height, so the rows above stay together at the top.
    grid->setRowStretch(4, 1);
    return general;
}

// Collects what the launcher knows about the first five rows and passes it to layOutApplRows. A
// row the launcher has no information for keeps its default state.
void mfpApplPrefDelegate::fillApplRows()
{
    std::array<ApplRow, 5> rows;
    if (Startwick* launcher = gMFPGlobal.coApplLauncher) {
        // Row index to launch code: rows 0 and 1 both show the application of code 1, and rows 2
        // to 4 show codes 2 to 4.
        static const int codes[] = {1, 1, 2, 3, 4};
        for (std::size_t row = 0; row < rows.size(); ++row) {
            LaunchApplInfo info;
            if (!launcher->getLaunchApplInfo(codes[row], &info))
                continue;
            rows[row].present = true;
            rows[row].value = info.enable ? launcher->getLaunchAppl_Code2InstallName(codes[row])
                                          : prefText("IDS_CUSTOM1_MSG_1");
            // Only row 4 can offer the language button, and only when its application has the OCR
            // creator.
            rows[row].ocrLanguage = row == 4 && info.creator == PushScanTabRules::kOcrCreator;
        }
    }
    layOutApplRows(rows);
}

// Closes the gaps left by absent rows. Rows 0 to 4 depend on the data passed in; rows 5 and 6, for
// mail and PDF, are always placed, and they come last because they need the final shift.
void mfpApplPrefDelegate::layOutApplRows(const std::array<ApplRow, 5>& rows)
{
    int shift = 0;
    // The lambda reads shift by reference, so each call uses the total so far. If only row 1 is
    // absent, row 2 goes to 24 + 2 * kApplRowShift - kApplRowShift, which is the place of row 1.
    const auto place = [&](QWidget* widget, int row, int x, int yOffset) {
        widget->move(x, 24 + yOffset + row * kApplRowShift - shift);
    };
    for (std::size_t row = 0; row < rows.size(); ++row) {
        if (!rows[row].present) {
            mHideObject(w.applTitles[row]);
            mHideObject(w.applValues[row]);
            shift += kApplRowShift;
            continue;
        }
        mShowObject(w.applTitles[row]);
        mShowObject(w.applValues[row]);
        place(w.applTitles[row], int(row), 12, 0);
        place(w.applValues[row], int(row), 186, 0);
        // An enabled application can still have an empty installed name; it then shows the same
        // text as a disabled one.
        w.applValues[row]->setText(rows[row].value.isEmpty() ? prefText("IDS_CUSTOM1_MSG_1") : rows[row].value);
    }
    // The button starts at x 392 and a value of the usual width 240 would reach 426, so the value
    // is cut to 200 below and ends at 386.
    const bool language = rows[4].present && rows[4].ocrLanguage;
    if (language) {
        mShowObject(w.ocrLanguageButton);
        place(w.ocrLanguageButton, 4, 392, -2);
    } else {
        mHideObject(w.ocrLanguageButton);
    }
    // Without the language button the OCR value takes the editing value's width.
    w.applValues[4]->resize(language ? 200 : w.applValues[3]->width(), w.applValues[4]->height());
    place(w.applTitles[5], 5, 12, 0);
    place(w.mailerPop, 5, 186, -2);
    place(w.mailListButton, 5, 392, -2);
    place(w.applTitles[6], 6, 12, 0);
    place(w.applValues[6], 6, 186, 0);
    w.applValues[6]->setText(mPdfApplName.isEmpty() ? prefText("IDS_CUSTOM1_MSG_1") : mPdfApplName);
    // The frame shrinks with the rows: two absent ones leave a minimum height of 30 + 5 *
    // kApplRowShift.
    w.applFrame->setMinimumHeight(30 + 7 * kApplRowShift - shift);
}

// ---- Show and hide -------------------------------------------------------------

void mfpApplPrefDelegate::mHideObject(QWidget* widget)
{
    if (widget)
        widget->setVisible(false);
}

void mfpApplPrefDelegate::mShowObject(QWidget* widget)
{
    if (widget)
        widget->setVisible(true);
}

bool mfpApplPrefDelegate::isObjectShown(const QWidget* widget)
{
    // isHidden reports only whether the widget itself was hidden. isVisible would also be false on
    // a tab that is not in front or in a closed dialog.
    return widget && !widget->isHidden();
}

// ---- Tabs ------------------------------------------------------------------------

std::vector<mfpApplPrefDelegate::TabEntry> mfpApplPrefDelegate::tabSet() const
{
    // A page counts as present only when push-scan preferences exist and their first enable entry
    // is exactly 1. List further optional tabs here in the order they should appear.
    return {
        {w.pushTab, mPushScanPref && mPushScanPref->pushScanEnable[0] == 1},
    };
}

void mfpApplPrefDelegate::mInitTabView()
{
    // Index 0 belongs to the general tab, so optional tabs start at 1. The position advances only
    // past present tabs, which keeps later ones from leaving a gap.
    int position = 1;
    for (const TabEntry& tab : tabSet()) {
        if (!tab.page)
            continue;
        const int at = w.tabs->indexOf(tab.page);
        // A tab already in the right state is left alone. removeTab does not delete the page, so
        // the same widget can be inserted again for another printer.
        if (tab.present && at < 0)
            w.tabs->insertTab(position, tab.page, prefText("IDS_PREFERNCE_MSG_14"));
        else if (!tab.present && at >= 0)
            w.tabs->removeTab(at);
        if (tab.present)
            ++position;
    }
    // The scanner-button tab places itself, after the tabs above.
    mfpApplPrefLinkTab::syncTab(w.tabs);
}
