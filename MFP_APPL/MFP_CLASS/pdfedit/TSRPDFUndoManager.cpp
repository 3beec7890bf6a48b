/*
 * Keeps a single undo record and announces each change of it through the notification center.
 * Storing a record replaces the previous one; an undo posts the record, drops it, then posts it
 * again as done.
 */
#include "TSRPDFUndoManager.h"

#include "NotificationCenter.h"
#include "WDCTableCell.h"

namespace {

void postReset(bool stored)
{
    NotificationCenter::defaultCenter().post(QString::fromLatin1(kPDFEditUndoReset), nullptr,
        { { QStringLiteral("stored"), stored ? 1 : 0 } });
}

} // namespace

TSRPDFUndoManager& TSRPDFUndoManager::sharedManager()
{
    static TSRPDFUndoManager manager;
    return manager;
}

void TSRPDFUndoManager::setUndo(PDFUndoRecord record)
{
    // The pending position is used up by the next record stored, and overrides a preview that
    // record already had.
    if (_undoPreviewedCell) {
        record.preview = _undoPreviewedCell;
        _undoPreviewedCell.reset();
    }
    _undoInfo = std::make_unique<PDFUndoRecord>(std::move(record));
    postReset(true);
}

void TSRPDFUndoManager::setUndoForSorting(const std::vector<std::shared_ptr<WDCTableCell>>& cells,
    std::int32_t focusedIndex)
{
    if (cells.empty())
        return;
    PDFUndoRecord record;
    record.kind = PDFUndoRecord::Kind::Sorting;
    record.cells = cells;
    record.focusedIndex = focusedIndex;
    for (const auto& cell : cells) {
        if (cell->isSelected())
            record.selected.push_back(cell);
    }
    setUndo(std::move(record));
}

void TSRPDFUndoManager::resetUndo()
{
    _undoInfo.reset();
    postReset(false);
}

void TSRPDFUndoManager::doUndo()
{
    if (!_undoInfo)
        return;
    // The copy stays valid for the second post, although resetUndo has freed the stored record by
    // then.
    const PDFUndoRecord copy = *_undoInfo;
    NotificationCenter& center = NotificationCenter::defaultCenter();
    center.post(QString::fromLatin1(kPDFEditDoUndo), &copy);
    resetUndo();
    center.post(QString::fromLatin1(kPDFEditDidUndo), &copy);
}
