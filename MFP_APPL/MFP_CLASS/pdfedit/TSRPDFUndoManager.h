#pragma once

// The page editor's one-level undo: one record of the last turn, move,
// addition or deletion of pages. The record holds the page table's own
// cells, shared, so pages that a deletion took out of the table stay alive
// until the record goes. Announces a stored or dropped record
// ("MFPPDFEditUndoReset", userInfo "stored" 1 or 0) and hands an undo to the
// page table ("MFPPDFEditDoUndo", then "MFPPDFEditDidUndo"; object: the
// record). Main thread only.

#include "CellPosition.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class WDCTableCell;

inline constexpr char kPDFEditUndoReset[] = "MFPPDFEditUndoReset";
inline constexpr char kPDFEditDoUndo[] = "MFPPDFEditDoUndo";
inline constexpr char kPDFEditDidUndo[] = "MFPPDFEditDidUndo";

struct PDFUndoRecord {
    enum class Kind { Sorting, Rotation };
    Kind kind = Kind::Sorting;
    // Sorting: every cell before the change, in order. Rotation: the turned cells.
    std::vector<std::shared_ptr<WDCTableCell>> cells;
    // Sorting: the focused index and the selected cells.
    std::int32_t focusedIndex = -1;
    std::vector<std::shared_ptr<WDCTableCell>> selected;
    // Rotation: the turn that reverses the change (true turns right).
    bool reverseRight = false;
    std::optional<CellPosition> preview;
};

class TSRPDFUndoManager {
public:
    static TSRPDFUndoManager& sharedManager();

    bool hasUndoInfo() const { return _undoInfo != nullptr; }
    const PDFUndoRecord* undoInfo() const { return _undoInfo.get(); }
    // Replaces the record; a pending focused position goes into it.
    void setUndo(PDFUndoRecord record);
    // A sorting record of `cells` (nothing stored for none).
    void setUndoForSorting(const std::vector<std::shared_ptr<WDCTableCell>>& cells, std::int32_t focusedIndex);
    void setPreviewedCell(std::optional<CellPosition> position) { _undoPreviewedCell = position; }
    void resetUndo();
    void doUndo();

private:
    std::unique_ptr<PDFUndoRecord> _undoInfo;
    std::optional<CellPosition> _undoPreviewedCell;
};
