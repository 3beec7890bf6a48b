#pragma once

// A text field that takes one application dropped from the file manager:
// a desktop entry of an application, or a program an installed entry runs
// (links resolved first). The owner gives the location of its URL with
// initDraggingFromURL; a drop writes the entry's file URL there and shows
// the application's name. Refused, with nothing changed: a drop of two or
// more items, of anything that is not an application, while the owner says
// it is busy (a one-click job runs), or before the owner gave a location.
// Main thread only.

#include <QLineEdit>
#include <QUrl>

#include <functional>
#include <optional>

class QMimeData;

class OneClickDDTextField : public QLineEdit {
public:
    explicit OneClickDDTextField(QWidget* parent = nullptr);

    // Takes drops from now on; the URL at `location` (owned by the caller,
    // which must outlive the field's use) receives a dropped application.
    void initDraggingFromURL(QUrl* location);
    // Drops are refused while `busy` answers true; none by default.
    void setBusyCheck(std::function<bool()> busy) { mBusy = std::move(busy); }
    // The file paths a drag carries.
    static QStringList fileListInDraggingInfo(const QMimeData* data);
    // The desktop entry of the one application the drag carries, if it is that.
    static std::optional<QString> acceptableObject(const QMimeData* data);
    void setInDragging(bool dragging);
    bool isInDragging() const { return _bDragging; }

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool takesDrop(const QMimeData* data) const;

    bool _bDragging = false;
    QUrl* mCFURL = nullptr;
    std::function<bool()> mBusy;
};
