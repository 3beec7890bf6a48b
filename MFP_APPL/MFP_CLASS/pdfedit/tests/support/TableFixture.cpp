/*
 * Builds image tables whose items get their replies from the test, and drives tables with made-up
 * mouse events. makeItem and prepareAll take an item off the file manager's register and hand it a
 * reply built by preparedReply. The mouse helpers all pass through one function that turns a point
 * of the table's plane into a viewport position. TearDown drops the kept items, then lets the file
 * manager and the event queue run dry before the folder goes.
 */
#include "TableFixture.h"

#include "WDCFileManager.h"
#include "WDCImageFileCell.h"
#include "WDCTableCell.h"

#include <QCoreApplication>
#include <QImage>

void TableFixture::TearDown()
{
    WDCImageTableView::setDragRunnerForTest(nullptr);
    keep.clear();
    WDCFileManager::defaultManager().waitForDone();
    QCoreApplication::processEvents();
    TempHome::TearDown();
}

QString TableFixture::writePicture(const QString& name, QColor color, QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    const QString file = path(QStringLiteral("pictures/") + name);
    writeTestFile(file, QByteArray());
    EXPECT_TRUE(image.save(file, "JPEG"));
    return file;
}

QVariantMap TableFixture::preparedReply(QSize thumbnailSize, QColor color)
{
    QImage thumbnail(thumbnailSize, QImage::Format_RGB32);
    thumbnail.fill(color);
    // The date travels as the 14 raw bytes of seven 16-bit numbers in the machine's own byte
    // order, so the element type and count are part of the reply's format.
    const std::int16_t date[7] { 2024, 3, 9, 10, 0, 0, 0 };
    // Width and height stay 40 by 30 whatever `thumbnailSize` is, so a test can give a thumbnail
    // whose shape differs from the picture's.
    return { { QStringLiteral("result"), 0 }, { QStringLiteral("thumbnail"), thumbnail },
        { QStringLiteral("width"), 40.0 }, { QStringLiteral("height"), 30.0 },
        { QStringLiteral("date"), QByteArray(reinterpret_cast<const char*>(date), sizeof date) },
        { QStringLiteral("fileSize"), 4096 } };
}

std::shared_ptr<WDCImageFile> TableFixture::makeItem(const QString& name, bool loading, QSize thumbnailSize)
{
    auto item = WDCImageFile::imageFileAtPath(writePicture(name));
    EXPECT_NE(item, nullptr);
    // EXPECT_NE records the failure but carries on, so a null item has to be caught before it is
    // used.
    if (!item)
        return nullptr;
    // Unregistering comes first so that the real reply cannot arrive later and replace the one
    // given here. With `loading` set no reply is given at all, and the item stays as it is.
    WDCFileManager::defaultManager().unregisterObject(item.get());
    if (!loading)
        item->dataPrepared(preparedReply(thumbnailSize));
    return item;
}

void TableFixture::prepareAll(WDCImageTableView& table)
{
    for (WDCImageFile* item : table.imageFiles()) {
        WDCFileManager::defaultManager().unregisterObject(item);
        item->dataPrepared(preparedReply(QSize(40, 30)));
    }
}

std::unique_ptr<WDCImageTableView> TableFixture::makeTable(bool singleRow, int width, int height)
{
    auto table = std::make_unique<WDCImageTableView>(true, !singleRow);
    table->setDrawBorder(false);
    table->resize(width, height);
    table->show();
    return table;
}

void TableFixture::fill(WDCImageTableView& table, int count)
{
    for (int i = 0; i < count; ++i) {
        auto item = makeItem(QString::number(i) + QStringLiteral(".jpg"));
        table.addCell(WDCImageFileCell::imageFileCellWithImageFile(item));
    }
}

namespace {

void send(WDCTableView& table, QEvent::Type type, QPointF at, Qt::MouseButtons buttons,
    Qt::KeyboardModifiers modifiers)
{
    // Callers give points of the whole plane, but the viewport expects positions from its own
    // corner. With the table scrolled down by 100, a point at y 130 is sent as y 30.
    const QPointF local = at - table.visibleRect().topLeft();
    QMouseEvent event(type, local, table.viewport()->mapToGlobal(local), Qt::LeftButton, buttons, modifiers);
    // sendEvent returns after the event has been handled, so a test can check the result straight
    // away.
    QCoreApplication::sendEvent(table.viewport(), &event);
}

} // namespace

void TableFixture::press(WDCTableView& table, QPointF at, Qt::KeyboardModifiers modifiers)
{
    send(table, QEvent::MouseButtonPress, at, Qt::LeftButton, modifiers);
}

void TableFixture::drag(WDCTableView& table, QPointF to, Qt::KeyboardModifiers modifiers)
{
    send(table, QEvent::MouseMove, to, Qt::LeftButton, modifiers);
}

void TableFixture::release(WDCTableView& table, QPointF at, Qt::KeyboardModifiers modifiers)
{
    // Qt lists in `buttons` what is still held after the event, hence no button on a release.
    send(table, QEvent::MouseButtonRelease, at, Qt::NoButton, modifiers);
}

void TableFixture::click(WDCTableView& table, QPointF at, Qt::KeyboardModifiers modifiers)
{
    press(table, at, modifiers);
    release(table, at, modifiers);
}

void TableFixture::doubleClick(WDCTableView& table, QPointF at)
{
    click(table, at);
    // In Qt's order the double-click event takes the place of the second press, so it follows a
    // full click and needs a release of its own.
    send(table, QEvent::MouseButtonDblClick, at, Qt::LeftButton, Qt::NoModifier);
    release(table, at);
}

QPointF TableFixture::centreOf(const WDCTableView& table, std::int32_t index)
{
    // Cell frames lie in the table's plane, so the centre can go straight to press or click even
    // when the table is scrolled.
    return table.cellFrameAtCell(table.index2cell(index)).center();
}

std::vector<int> TableFixture::selectedIndexes(const WDCTableView& table)
{
    std::vector<int> indexes;
    for (std::size_t i = 0; i < table.cells().size(); ++i) {
        if (table.cells()[i]->isSelected())
            indexes.push_back(int(i));
    }
    return indexes;
}
