/*
 * Lets the user edit a private copy of a mail-program list in a modal dialog. mInitDialog fills
 * the copy, run shows it, and the caller reads it through mGetApplH. The handle, its count and the
 * displayed names describe the same rows, so adding and removing change the three together and
 * then rebuild the table. Cancel does not undo edits: they stay in the copy until the next
 * mInitDialog, so only the result of run tells the caller whether to take it.
 */
#include "mfpSelectMailApplDlogDelegate.h"

#include "AlertService.h"
#include "MailerSelectDlogDelegate.h"
#include "DialogService.h"
#include "LocalizedString.h"
#include "ObjectTable.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QString mailSheetText(const char* key)
{
    return LocalizedString(QLatin1String(key));
}

} // namespace

// Single selection of whole rows lets the current row alone name the program to remove.
mfpMailApplTableView::mfpMailApplTableView(QWidget* parent)
    : QTableWidget(0, 1, parent)
{
    setAlternatingRowColors(false);
    horizontalHeader()->hide();
    horizontalHeader()->setStretchLastSection(true);
    verticalHeader()->hide();
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(false);
}

// Returns a reference to the slot so that the constructor and destructor can assign it; it is null
// until a sheet is built.
mfpSelectMailApplDlogDelegate*& mfpSelectMailApplDlogDelegate::registered()
{
    static mfpSelectMailApplDlogDelegate* slot = nullptr;
    return slot;
}

mfpSelectMailApplDlogDelegate::mfpSelectMailApplDlogDelegate()
{
    setObjectName(QStringLiteral("mfpSelectMailApplDlogDelegate"));
    setWindowTitle(mailSheetText("IDS_MAIL_ADD_2"));
    auto* layout = new QVBoxLayout(this);
    mViewInList = new mfpMailApplTableView(this);
    mViewInList->setMinimumSize(320, 160);
    layout->addWidget(mViewInList, 1);
    auto* buttons = new QHBoxLayout;
    auto* add = new QPushButton(mailSheetText("IDS_MAIL_ADD_4"), this);
    add->setToolTip(mailSheetText("IDS_TESRX_MSG_97"));
    auto* remove = new QPushButton(mailSheetText("IDS_POP_MENU_MSG5"), this);
    auto* cancelButton = new QPushButton(mailSheetText("IDS_COMMON_CANCEL"), this);
    auto* okButton = new QPushButton(mailSheetText("IDS_COMMON_OK"), this);
    okButton->setDefault(true);
    buttons->addWidget(add);
    buttons->addWidget(remove);
    buttons->addStretch(1);
    buttons->addWidget(cancelButton);
    buttons->addWidget(okButton);
    layout->addLayout(buttons);
    QObject::connect(add, &QPushButton::clicked, this, [this] { mAct_AddAppl(); });
    QObject::connect(remove, &QPushButton::clicked, this, [this] { mAct_RemoveAppl(); });
    QObject::connect(okButton, &QPushButton::clicked, this, [this] { ok(); });
    QObject::connect(cancelButton, &QPushButton::clicked, this, [this] { cancel(); });
    registered() = this;
}

mfpSelectMailApplDlogDelegate::~mfpSelectMailApplDlogDelegate()
{
    // A sheet built later takes over the slot, and destroying the older one must not clear it.
    if (registered() == this)
        registered() = nullptr;
}

QString mfpSelectMailApplDlogDelegate::displayName(const QString& path)
{
    return MailerSelectDlogDelegate::displayName(path);
}

// All three members are emptied first, so a null list or a failed copy leaves an empty table with
// count 0.
void mfpSelectMailApplDlogDelegate::mInitDialog(const Handle<MailApplEntry>* applH, std::int64_t applEntry)
{
    mApplH.reset();
    mAppls.clear();
    mApplEntry = 0;
    if (applH) {
        mApplH = Startwick::copyMailApplInfo(applH);
        if (mApplH) {
            // The count travels beside the list; never past what it holds.
            mApplEntry = std::clamp<std::int64_t>(applEntry, 0, std::int64_t(mApplH->size()));
            // Cutting the handle to the count keeps row n equal to entry n. With five entries, a
            // count of 3 keeps three, 9 keeps five and -1 keeps none.
            mApplH->resize(std::size_t(mApplEntry));
            for (std::int64_t i = 0; i < mApplEntry; ++i)
                mAppls.append(displayName(ObjectTable::shared().string(mApplH->values()[std::size_t(i)].url)));
        }
    }
    reloadTable();
}

void mfpSelectMailApplDlogDelegate::reloadTable()
{
    // The rows must exist before setItem, which ignores positions outside the table. The table
    // owns the items and deletes those it replaces.
    mViewInList->setRowCount(int(mAppls.size()));
    for (int row = 0; row < mAppls.size(); ++row)
        mViewInList->setItem(row, 0, new QTableWidgetItem(mAppls[row]));
}

int mfpSelectMailApplDlogDelegate::run(QWidget* caller)
{
    QWidget* window = caller ? caller->window() : nullptr;
    // A caller inside the sheet itself would otherwise make the dialog its own parent.
    if (window == this)
        window = nullptr;
    setParent(window, Qt::Dialog);
    setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);
    const int result = DialogService::shared().runModal(*this);
    // Detaching ends the caller window's ownership; otherwise destroying that window would delete
    // the sheet too.
    setParent(nullptr, Qt::Dialog);
    return result == 1 ? 1 : 0;
}

// The sheet keeps ownership, and the next mInitDialog frees the handle. The result is null when
// there is no list.
const Handle<MailApplEntry>* mfpSelectMailApplDlogDelegate::mGetApplH(std::int64_t* count) const
{
    if (count)
        *count = mApplEntry;
    return mApplH.get();
}

void mfpSelectMailApplDlogDelegate::mAct_AddAppl()
{
    FileChooserRequest request;
    request.title = mailSheetText("IDS_MAIL_ADD_4");
    request.startFolder = QStringLiteral("/usr/share/applications");
    request.parent = this;
    const QStringList chosen = DialogService::shared().chooseFilesToOpen(request);
    if (chosen.size() != 1 || chosen.first().isEmpty())
        return;
    if (!mApplH)
        mApplH = Startwick::createMailApplH();
    const QString path = QDir::cleanPath(chosen.first());
    // A non-zero result returns before the count and names change, so they still match the handle.
    if (Startwick::addMailApplInfoByURL(mApplH.get(), QUrl::fromLocalFile(path)) != 0)
        return;
    ++mApplEntry;
    mAppls.append(displayName(path));
    reloadTable();
}

void mfpSelectMailApplDlogDelegate::mAct_RemoveAppl()
{
    // A current row can remain after the selection is cleared, so the selection is asked first; -1
    // then ends in the beep.
    const int row = mViewInList->selectionModel()->hasSelection() ? mViewInList->currentRow() : -1;
    if (row < 1 || row >= mAppls.size() || !mApplH) {
        AlertService::shared().beep();
        return;
    }
    if (Startwick::removeMailApplInfoByFS(mApplH.get(), row, true) != 0)
        return;
    --mApplEntry;
    mAppls.removeAt(row);
    reloadTable();
}

void mfpSelectMailApplDlogDelegate::ok()
{
    done(1);
}

void mfpSelectMailApplDlogDelegate::cancel()
{
    done(0);
}
