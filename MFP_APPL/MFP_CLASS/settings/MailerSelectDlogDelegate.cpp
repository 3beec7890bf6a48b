/*
 * Runs the window in which the user picks a mail program, and the table with its delete menu.
 * open() stores the list and the callback, adds the desktop's program as last row and blocks
 * clicks on the one-click window; adding and removing then edit mFoundAppList and rebuild the
 * table from it. Row numbers and list indexes are the same, so each edit of the list needs a
 * reloadTable(). ok() and cancel() both end in finish(), which unblocks the one-click window and
 * calls the callback.
 */
#include "MailerSelectDlogDelegate.h"

#include "OneClickWindow.h"
#include "mfpAlert.h"

#include "DesktopLaunchEntry.h"
#include "DialogService.h"
#include "LocalizedString.h"
#include "SharedSlot.h"
#include "Startwick.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

namespace {

constinit SharedSlot<MailerSelectDlogDelegate> sharedMailerWindow;

QString mailerText(const char* key)
{
    return LocalizedString(QLatin1String(key));
}

} // namespace

// ---- The table -------------------------------------------------------------------

MFPMailerSelectTabView::MFPMailerSelectTabView(QWidget* parent)
    : QTableWidget(0, 1, parent)
{
    horizontalHeader()->hide();
    horizontalHeader()->setStretchLastSection(true);
    verticalHeader()->hide();
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(false);
    mMenu = new QMenu(this);
    QAction* remove = mMenu->addAction(mailerText("IDS_POP_MENU_MSG5"));
    remove->setData(kDeleteItemTag);
    QObject::connect(mMenu, &QMenu::triggered, this, [this](QAction* item) { menuButtonAction(item); });
    // Row -1 stands for no row, so the delete item starts disabled.
    for (QAction* item : mMenu->actions())
        updateMenuItem(item, -1);
}

void MFPMailerSelectTabView::setTarget(QObject* target)
{
    // An object of another type, or null, leaves the earlier target in place.
    if (auto* dialog = dynamic_cast<MailerSelectDlogDelegate*>(target))
        mDialogTarget = dialog;
}

// The row under the pointer is selected before the menu is shown, because removeSelectedItem()
// deletes the table's current row and not a row handed over by the menu.
QMenu* MFPMailerSelectTabView::menuForEvent(const QPoint& position)
{
    const int row = rowAt(position.y());
    if (row < 0)
        clearSelection();
    else
        selectRow(row);
    // The row is passed on rather than read from the table: clearSelection() leaves the current
    // row as it was, so a click below the last row must say -1 to disable the delete item.
    for (QAction* item : mMenu->actions())
        updateMenuItem(item, row);
    return mMenu;
}

void MFPMailerSelectTabView::updateMenuItem(QAction* item, int selectedRow)
{
    if (item->data().toInt() != kDeleteItemTag)
        return;
    item->setEnabled(selectedRow >= 0 && mDialogTarget && mDialogTarget->isEnableToDeleteItem(selectedRow));
    item->setText(mailerText("IDS_POP_MENU_MSG5"));
}

void MFPMailerSelectTabView::menuButtonAction(QAction* item)
{
    if (item->data().toInt() == kDeleteItemTag && item->isEnabled() && mDialogTarget)
        mDialogTarget->removeSelectedItem();
}

void MFPMailerSelectTabView::contextMenuEvent(QContextMenuEvent* event)
{
    // popup() returns at once; the choice arrives later through the menu's triggered signal.
    menuForEvent(event->pos())->popup(event->globalPos());
}

// ---- The window ------------------------------------------------------------------

MailerSelectDlogDelegate& MailerSelectDlogDelegate::getCurrentObject()
{
    return sharedMailerWindow.get();
}

MailerSelectDlogDelegate* MailerSelectDlogDelegate::registered()
{
    return sharedMailerWindow.peek();
}

void MailerSelectDlogDelegate::releaseShared()
{
    sharedMailerWindow.reset();
}

MailerSelectDlogDelegate::MailerSelectDlogDelegate()
{
    setObjectName(QStringLiteral("MailerSelectDlogDelegate"));
    setWindowTitle(mailerText("IDS_MAIL_ADD_2"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    auto* layout = new QVBoxLayout(this);
    oHeadTitle = new QLabel(mailerText("IDS_MAIL_ADD_3"), this);
    oHeadTitle->setWordWrap(true);
    layout->addWidget(oHeadTitle);
    oMailerListTable = new MFPMailerSelectTabView(this);
    oMailerListTable->setTarget(this);
    oMailerListTable->setMinimumSize(320, 160);
    layout->addWidget(oMailerListTable, 1);
    auto* buttons = new QHBoxLayout;
    oAddListButton = new QPushButton(mailerText("IDS_MAIL_ADD_4"), this);
    oAddListButton->setToolTip(mailerText("IDS_TESRX_MSG_97"));
    buttons->addWidget(oAddListButton);
    buttons->addStretch(1);
    oCancelButton = new QPushButton(mailerText("IDS_MAIL_ADD_6"), this);
    oOkButton = new QPushButton(mailerText("IDS_MAIL_ADD_5"), this);
    oOkButton->setDefault(true);
    oOkButton->setEnabled(false);
    buttons->addWidget(oCancelButton);
    buttons->addWidget(oOkButton);
    layout->addLayout(buttons);

    QObject::connect(oAddListButton, &QPushButton::clicked, this, [this] { Act_AddListButton(); });
    QObject::connect(oOkButton, &QPushButton::clicked, this, [this] { ok(); });
    QObject::connect(oCancelButton, &QPushButton::clicked, this, [this] { cancel(); });
    QObject::connect(oMailerListTable, &QTableWidget::itemSelectionChanged, this,
                     [this] { oOkButton->setEnabled(oMailerListTable->currentRow() >= 0); });
    QObject::connect(oMailerListTable, &QTableWidget::cellDoubleClicked, this, [this](int, int) { ok(); });
}

MailerSelectDlogDelegate::~MailerSelectDlogDelegate()
{
    // Destroying the window while it is open must give the one-click window its clicks back, since
    // finish() has not run.
    if (mOpen) {
        if (OneClickWindow* window = OneClickWindow::currentWindow())
            window->setAcceptsLeftMouseEvent(true);
    }
}

QString MailerSelectDlogDelegate::displayName(const QString& path)
{
    const QFileInfo file(path);
    if (!file.isAbsolute())
        return path;   // the desktop's own mail program, already a text
    if (path.endsWith(QLatin1String(".desktop"))) {
        if (const std::optional<DesktopLaunchEntry> entry = DesktopLaunchEntry::read(path); entry && !entry->name.isEmpty())
            return entry->name;
    }
    // Only the last suffix is cut: an entry file org.mail.desktop without a readable name shows as
    // org.mail.
    return file.completeBaseName();
}

void MailerSelectDlogDelegate::open(const QList<OneClickStoredSettings::Mailer>& list, Done done)
{
    // An earlier request still open is cancelled first, so its callback hears nullopt before the
    // new one replaces it.
    if (mOpen)
        cancel();
    mDone = std::move(done);
    mFoundAppList = list;
    // Two programs give three rows, with this one at row 2. Its false flag keeps it from being
    // deleted, which the insertion in Act_AddListButton() relies on.
    mFoundAppList.append({mailerText("IDS_CUSTOM1_MSG_9"), false});
    mOpen = true;
    reloadTable();
    oMailerListTable->clearSelection();
    // Switched off by hand, because the selection handler goes by the current row, which
    // clearSelection() does not reset.
    oOkButton->setEnabled(false);
    if (OneClickWindow* window = OneClickWindow::currentWindow()) {
        window->setAcceptsLeftMouseEvent(false);
        // The size is settled before the move, since the centring uses this window's own
        // rectangle.
        adjustSize();
        move(window->geometry().center() - rect().center());
    }
    show();
    raise();
    activateWindow();
}

void MailerSelectDlogDelegate::reloadTable()
{
    oMailerListTable->setRowCount(int(mFoundAppList.size()));
    for (int row = 0; row < mFoundAppList.size(); ++row) {
        auto* item = new QTableWidgetItem(displayName(mFoundAppList[row].path));
        item->setToolTip(QFileInfo(mFoundAppList[row].path).isAbsolute() ? mFoundAppList[row].path : QString());
        // The table owns its items: setItem() deletes the one it replaces, and a smaller row count
        // deletes the surplus.
        oMailerListTable->setItem(row, 0, item);
    }
}

void MailerSelectDlogDelegate::Act_AddListButton()
{
    FileChooserRequest request;
    request.title = mailerText("IDS_MAIL_ADD_4");
    request.startFolder = QStringLiteral("/usr/share/applications");
    request.nameFilters = {QStringLiteral("%1 (*.desktop)").arg(mailerText("IDS_MAIL_ADD_2")), QStringLiteral("* (*)")};
    request.parent = this;
    const QStringList chosen = DialogService::shared().chooseFilesToOpen(request);
    // A cancelled chooser gives no file. The list is empty once finish() has run, and the
    // insertion below would then work from index -1.
    if (chosen.size() != 1 || mFoundAppList.isEmpty())
        return;
    // Only what can be started goes in: a desktop entry or a program.
    const QString path = QDir::cleanPath(chosen.first());
    const QFileInfo file(path);
    if (!file.isAbsolute() || !file.isFile() || !(path.endsWith(QLatin1String(".desktop")) || file.isExecutable())) {
        mfp_Alert_StdOkAlert_ResStr(2, QStringLiteral("IDS_TESRX_MSG_8"), {}, this, nullptr);
        return;
    }
    // With three entries the new one goes in at index 2 and the desktop's program moves to 3, so
    // it stays last. The true flag makes the new row deletable.
    mFoundAppList.insert(mFoundAppList.size() - 1, {path, true});
    reloadTable();
}

void MailerSelectDlogDelegate::removeSelectedItem()
{
    const int row = oMailerListTable->currentRow();
    // Checked here too, as the method is public and the current row is -1 when the table has none.
    if (!isEnableToDeleteItem(row))
        return;
    mFoundAppList.removeAt(row);
    reloadTable();
}

bool MailerSelectDlogDelegate::isEnableToDeleteItem(int row) const
{
    // The range is tested before the list is indexed, so -1 or a row past the end gives false.
    return row >= 0 && row < mFoundAppList.size() && mFoundAppList[row].deletable;
}

void MailerSelectDlogDelegate::ok()
{
    finish(true);
}

void MailerSelectDlogDelegate::cancel()
{
    finish(false);
}

// Closes the request once: a second call finds mOpen false and returns. List, row and callback are
// taken out of the object before the callback runs, so the callback may call open() again without
// its new state being wiped afterwards.
void MailerSelectDlogDelegate::finish(bool accepted)
{
    if (!mOpen)
        return;
    mOpen = false;
    // Copied because the member is cleared below while the callback still needs the entries.
    const QList<OneClickStoredSettings::Mailer> list = mFoundAppList;
    const int row = oMailerListTable->currentRow();
    mFoundAppList.clear();
    if (OneClickWindow* window = OneClickWindow::currentWindow())
        window->setAcceptsLeftMouseEvent(true);
    hide();
    // Leaves mDone empty, so the same callback cannot be called by a later finish().
    const Done done = std::exchange(mDone, {});
    if (done) {
        if (accepted)
            done(list, row);
        else
            done(std::nullopt, 0);
    }
}
