#pragma once

// The outline view of the navigation trees: a context menu whose items are
// enabled and titled for the row under the pointer and whose commands go to
// the tree's manager, in-place editing of a folder name that ends on the
// same row, and a filter that keeps line breaks out of a name being typed.
// The menu's items carry their tag in QAction::data(). Main thread only.

#include <QTreeView>

#include <functional>

class QAction;
class QMenu;

class MFPTreeView : public QTreeView {
    Q_OBJECT
public:
    enum MenuTag : int {
        kCopyTag = 32,
        kPasteTag = 33,
        kTrashTag = 41,
        kRenameTag = 42,
        kRefreshTag = 51,
        kClearHistoryTag = 61,
    };

    explicit MFPTreeView(QWidget* parent = nullptr);
    ~MFPTreeView() override;
    using QTreeView::edit;

    // The folder tree's menu (copy, paste, trash, rename, refresh) or the
    // history tree's (refresh, clear history).
    static QMenu* makeFolderMenu(QWidget* parent);
    static QMenu* makeHistoryMenu(QWidget* parent);

    void setTreeMenu(QMenu* menu);
    QMenu* treeMenu() const { return mMenu; }
    // Answers whether a folder may be renamed in place (protected folders
    // may not); none allows every folder.
    void setRestrictFolder(std::function<bool(const QString&)> isRestrict) { mIsRestrict = std::move(isRestrict); }
    // The keys move the selection only while the pointer is over the tree
    // (they still open and close rows).
    void setKeySelectionNeedsPointer(bool needsPointer) { mKeySelectionNeedsPointer = needsPointer; }

    // Sets an item's enabled state and title for `row` (invalid: no selection).
    void updateMenuItem(QAction* item, const QModelIndex& row) const;
    // Makes `row` the only selected row (none when invalid) and updates
    // every item; the menu to open, or nullptr without one.
    QMenu* menuForRow(const QModelIndex& row);
    // The general clipboard names an existing folder.
    static bool pasteboardHoldsFolder();
    // `text` without line feeds, carriage returns and line separators; the
    // cursor moved back by what was removed before it.
    static QString stripLineBreaks(const QString& text, int* cursor);

signals:
    // A menu command, by its tag.
    void menuCommand(int tag);
    // In-place editing began (true) or ended (false): the browser's rename mode.
    void nameChangeMode(bool editing);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    // A press outside the tree while a name is edited commits the edit.
    void mouseDidClicked(int eventType, const QPointF& globalPosition);
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;

private:
    QMenu* mMenu = nullptr;
    std::function<bool(const QString&)> mIsRestrict;
    bool mKeySelectionNeedsPointer = false;
};
