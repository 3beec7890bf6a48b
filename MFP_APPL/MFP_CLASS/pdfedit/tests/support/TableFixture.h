#pragma once

// Tables on screen (offscreen platform) with image-file items whose file
// manager replies the test gives itself, so each item is loading, invalid or
// prepared exactly when the test says so.

#include "TempHome.h"
#include "WDCImageFile.h"
#include "WDCImageTableView.h"

#include <QColor>
#include <QMouseEvent>

#include <memory>
#include <vector>

class TableFixture : public TempHome {
protected:
    void TearDown() override;

    // A small JPEG file under the test's folder.
    QString writePicture(const QString& name, QColor color = Qt::darkCyan, QSize size = QSize(40, 30));
    // An item of a new picture file; the real reply is dropped and, unless
    // `loading`, a prepared reply with a thumbnail of `thumbnailSize` given.
    std::shared_ptr<WDCImageFile> makeItem(const QString& name, bool loading = false,
        QSize thumbnailSize = QSize(40, 30));
    // Drops the real reply of every item of `table` and answers each with a thumbnail.
    void prepareAll(WDCImageTableView& table);
    static QVariantMap preparedReply(QSize thumbnailSize, QColor color = Qt::darkCyan);

    // A shown table of `width` × `height` without border.
    std::unique_ptr<WDCImageTableView> makeTable(bool singleRow, int width, int height);
    // Appends cells for `count` prepared items named 0.jpg, 1.jpg, ...
    void fill(WDCImageTableView& table, int count);

public:
    // Mouse events at points of the table's plane (the page tables' tests
    // use them too).
    static void press(WDCTableView& table, QPointF at, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    static void drag(WDCTableView& table, QPointF to, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    static void release(WDCTableView& table, QPointF at, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    static void click(WDCTableView& table, QPointF at, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    static void doubleClick(WDCTableView& table, QPointF at);
    static QPointF centreOf(const WDCTableView& table, std::int32_t index);

protected:
    static std::vector<int> selectedIndexes(const WDCTableView& table);

    std::vector<std::shared_ptr<WDCImageFile>> keep;
};
