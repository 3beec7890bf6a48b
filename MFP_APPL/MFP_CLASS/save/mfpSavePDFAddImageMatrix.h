#pragma once

// The matrix of an existing PDF's pages in the add view of the save
// preview. Its pages are shown, clicked and zoomed, never reordered: every
// drop is refused, with the forbidden cursor while a drag is over it.
// Main thread only.

#include "ThumbnailMatrix.h"

#include <QCursor>

#include <optional>

class mfpSavePDFAddImageMatrix final : public ThumbnailMatrix {
public:
    explicit mfpSavePDFAddImageMatrix(QWidget* parent = nullptr);

    // False when the "ForbiddenCursor" image is missing.
    bool hasForbiddenCursor() const { return _forbiddenCursor.has_value(); }

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    std::optional<QCursor> _forbiddenCursor;
    std::optional<QCursor> _currentCursor;
};
