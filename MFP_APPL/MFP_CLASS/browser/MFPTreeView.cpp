/*
 * Runs a tree's context menu and its renaming in place. A context click goes through menuForRow,
 * which selects the row and refreshes each action with updateMenuItem; a chosen action then leaves
 * as menuCommand with its tag. A rename starts in edit, which puts a line-break filter on the
 * editor, and finishes in closeEditor; both emit nameChangeMode, which the constructor passes on
 * to BrowserController. Presses announced through NotificationCenter reach mouseDidClicked, so
 * that a click elsewhere can finish a rename too.
 */
#include "MFPTreeView.h"

#include "BrowserController.h"
#include "FolderTreeModel.h"
#include "MFPNameChangeField.h"
#include "NotificationCenter.h"
#include "LocalizedString.h"
#include "Pasteboard.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCursor>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>

namespace {

QAction* addItem(QMenu* menu, int tag)
{
    // The title stays empty here; updateMenuItem fills it in by tag, except for the clear-history
    // item.
    QAction* item = menu->addAction(QString());
    item->setData(tag);
    return item;
}

} // namespace

MFPTreeView::MFPTreeView(QWidget* parent) : QTreeView(parent)
{
    setHeaderHidden(true);
    // Clicks and keys do not start a rename by themselves; it takes a call to edit.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setUniformRowHeights(true);
    // The browser window swallows the click that ends an edit in place.
    connect(this, &MFPTreeView::nameChangeMode, this,
        [](bool editing) { BrowserController::sharedBrowserController().setNameChangeMode(editing); });
    NotificationCenter::defaultCenter().addObserver(this, QString::fromLatin1(kMFPMouseDownNotification), nullptr,
        [this](const Notification& notification) {
            mouseDidClicked(notification.userInfo.value(QString::fromLatin1(kMFPMouseDownEventTypeKey)).toInt(),
                notification.userInfo.value(QString::fromLatin1(kMFPMouseDownGlobalPositionKey)).toPointF());
        });
}

MFPTreeView::~MFPTreeView()
{
    // The observer's lambda captures this, so a press announced after the view is gone would call
    // into a destroyed object.
    NotificationCenter::defaultCenter().removeObserver(this);
}

void MFPTreeView::mouseDidClicked(int eventType, const QPointF& globalPosition)
{
    if (state() != QAbstractItemView::EditingState
        || (eventType != kMFPLeftMouseDown && eventType != kMFPRightMouseDown))
        return;
    // A press inside the viewport, where the editor itself lies, is left to QTreeView.
    if (viewport()->rect().contains(viewport()->mapFromGlobal(globalPosition).toPoint()))
        return;
    if (QWidget* editor = indexWidget(currentIndex())) {
        // The text goes to the model before the editor closes; closeEditor alone would drop what
        // was typed.
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::SubmitModelCache);
    }
}

QMenu* MFPTreeView::makeFolderMenu(QWidget* parent)
{
    auto* menu = new QMenu(parent);
    for (int tag : {kCopyTag, kPasteTag, kTrashTag, kRenameTag})
        addItem(menu, tag);
    menu->addSeparator();
    addItem(menu, kRefreshTag);
    return menu;
}

QMenu* MFPTreeView::makeHistoryMenu(QWidget* parent)
{
    auto* menu = new QMenu(parent);
    addItem(menu, kRefreshTag);
    QAction* clear = addItem(menu, kClearHistoryTag);
    clear->setText(LocalizedString(QStringLiteral("IDS_SUBRECENT_MSG_10")));
    return menu;
}

void MFPTreeView::setTreeMenu(QMenu* menu)
{
    mMenu = menu;
    if (!mMenu)
        return;
    for (QAction* item : mMenu->actions()) {
        // No row is chosen yet, so at first only refresh is enabled.
        updateMenuItem(item, QModelIndex());
        // Each call connects the actions anew, so a menu is to be set once; setting the same one
        // twice would emit each command twice.
        connect(item, &QAction::triggered, this, [this, item] {
            const int tag = item->data().toInt();
            switch (tag) {
            case kCopyTag:
            case kPasteTag:
            case kTrashTag:
            case kRenameTag:
            case kRefreshTag:
            case kClearHistoryTag:
                emit menuCommand(tag);
                break;
            default:
                break;
            }
        });
    }
}

bool MFPTreeView::pasteboardHoldsFolder()
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data)
        return false;
    const QStringList paths = Pasteboard::files(*data);
    // Only the first path decides: a file followed by a folder does not count.
    return !paths.isEmpty() && QFileInfo(paths.first()).isDir();
}

void MFPTreeView::updateMenuItem(QAction* item, const QModelIndex& row) const
{
    // Separators have no tag and are passed over.
    if (!item->data().isValid())
        return;
    const bool selected = row.isValid();
    switch (item->data().toInt()) {
    case kCopyTag:
        item->setEnabled(selected);
        item->setText(LocalizedString(QStringLiteral("IDS_POP_MENU_MSG4")));
        break;
    case kPasteTag:
        item->setEnabled(selected && pasteboardHoldsFolder());
        item->setText(LocalizedString(QStringLiteral("IDS_POP_MENU_MSG3")));
        break;
    case kTrashTag:
        item->setEnabled(selected);
        item->setText(LocalizedString(QStringLiteral("IDS_POP_MENU_MSG5")));
        break;
    case kRenameTag: {
        // A row without a path, the search result row and a folder for which mIsRestrict answers
        // true cannot be renamed.
        const QString path = selected ? row.data(FolderTreeModel::FullPathRole).toString() : QString();
        item->setEnabled(!path.isEmpty() && path != QLatin1String(kSearchResultPath)
            && !(mIsRestrict && mIsRestrict(path)));
        item->setText(LocalizedString(QStringLiteral("IDS_SUB_MSG_44")));
        break;
    }
    case kRefreshTag:
        item->setEnabled(true);
        item->setText(LocalizedString(QStringLiteral("IDS_POP_MENU_MSG7")));
        break;
    case kClearHistoryTag:
        item->setEnabled(selected);
        break;
    default:
        break;
    }
}

QMenu* MFPTreeView::menuForRow(const QModelIndex& row)
{
    // The selection moves first, even when there is no menu, so that a command applies to the row
    // under the pointer. Clearing the selection leaves the current index where it was.
    if (row.isValid())
        selectionModel()->setCurrentIndex(row, QItemSelectionModel::ClearAndSelect);
    else
        clearSelection();
    if (!mMenu)
        return nullptr;
    for (QAction* item : mMenu->actions())
        updateMenuItem(item, row);
    return mMenu;
}

void MFPTreeView::contextMenuEvent(QContextMenuEvent* event)
{
    // A click below the last row gives an invalid index; the menu still opens, with only refresh
    // enabled.
    if (QMenu* menu = menuForRow(indexAt(event->pos())))
        menu->popup(event->globalPos());
}

QString MFPTreeView::stripLineBreaks(const QString& text, int* cursor)
{
    QString kept;
    kept.reserve(text.size());
    // Example: for "ab", a line feed and "cd" with the cursor at 4, the break at 2 lies before the
    // cursor, so the result is "abcd" with the cursor at 3. A null cursor counts as 0 and is not
    // written.
    int before = cursor ? *cursor : 0;
    int newCursor = before;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QChar(0x0A) || c == QChar(0x0D) || c == QChar(0x2028)) {
            if (i < before)
                --newCursor;
            continue;
        }
        kept.append(c);
    }
    if (cursor)
        *cursor = std::clamp(newCursor, 0, int(kept.size()));
    return kept;
}

bool MFPTreeView::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    const bool began = QTreeView::edit(index, trigger, event);
    if (began) {
        for (QLineEdit* field : viewport()->findChildren<QLineEdit*>(Qt::FindDirectChildrenOnly)) {
            // The property marks an editor that already has the filter, so it is not connected a
            // second time.
            if (field->property("lineBreakFilter").toBool())
                continue;
            field->setProperty("lineBreakFilter", true);
            connect(field, &QLineEdit::textChanged, field, [field](const QString& text) {
                int cursor = field->cursorPosition();
                const QString kept = stripLineBreaks(text, &cursor);
                if (kept != text) {
                    // setText emits textChanged again; that second pass finds nothing to strip and
                    // ends. It also puts the cursor at the end, so the position is restored
                    // afterwards.
                    field->setText(kept);
                    field->setCursorPosition(cursor);
                }
            });
            field->selectAll();
        }
        emit nameChangeMode(true);
    }
    return began;
}

void MFPTreeView::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    // Return and Tab end the edit without moving on to another row.
    if (hint == QAbstractItemDelegate::EditNextItem || hint == QAbstractItemDelegate::EditPreviousItem)
        hint = QAbstractItemDelegate::SubmitModelCache;
    QTreeView::closeEditor(editor, hint);
    // Focus returns to the tree so that the keys act on its rows again.
    setFocus();
    emit nameChangeMode(false);
}

QModelIndex MFPTreeView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    // Called before the pointer check because QTreeView opens and closes rows inside this call for
    // the left and right keys.
    const QModelIndex moved = QTreeView::moveCursor(cursorAction, modifiers);
    if (mKeySelectionNeedsPointer && moved != currentIndex()
        && !rect().contains(mapFromGlobal(QCursor::pos())))
        return currentIndex();
    return moved;
}
