/*
 * Gives the page editor's tests real JPEGs and PDFs, page tables loaded from them, and plain lists
 * of page names and selected rows to compare. Thumbnails come from the shared file manager, so
 * makePageTable serves its work and the event queue until no page is loading. The undo manager and
 * the current selected-image list are shared too; a derived fixture with its own SetUp or TearDown
 * must call the ones here.
 */
#include "PageEditorFixture.h"

#include "PDFSheafUtility.h"
#include "PdfTestFiles.h"
#include "TSRPDFUndoManager.h"
#include "WDCFileManager.h"
#include "WDCImagePage.h"
#include "WDCTableCell.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <gtest/gtest.h>

void PageEditorFixture::SetUp()
{
    TempHome::SetUp();
    SelectedImageList::setCurrent(&selected);
    TSRPDFUndoManager::sharedManager().resetUndo();
}

void PageEditorFixture::listPaths(const QStringList& paths)
{
    fillSelectedImageList(selected, paths);
}

void PageEditorFixture::TearDown()
{
    TSRPDFUndoManager::sharedManager().resetUndo();
    // The file manager's tasks end first and the events they queued are delivered next, while the
    // selected list and the test's folder still exist.
    WDCFileManager::defaultManager().waitForDone();
    QCoreApplication::processEvents();
    SelectedImageList::setCurrent(nullptr);
    TempHome::TearDown();
}

QString PageEditorFixture::writeJpeg(const QString& name, QColor colour, QSize size)
{
    const QString file = path(QStringLiteral("pictures/") + name);
    return writeQtJpeg(file, markedPicture(size.width(), size.height(), colour, 150));
}

QString PageEditorFixture::writeOurPdf(const QString& name, const QList<QColor>& colours)
{
    QList<PDFSheafPage> pages;
    for (int i = 0; i < colours.size(); ++i) {
        // The base name and index keep the pictures of several PDFs apart: D.pdf with three
        // colours uses D_0.jpg to D_2.jpg.
        const QString picture = path(QStringLiteral("sources/%1_%2.jpg").arg(QFileInfo(name).completeBaseName()).arg(i));
        writeQtJpeg(picture, markedPicture(60, 80, colours[i], 150));
        pages.append({ picture, -1, 0 });
    }
    const QString file = path(QStringLiteral("pictures/") + name);
    EXPECT_EQ(PDFSheafUtility::SavePDF(file, pages, 0, 0, false, 0), 0);
    return file;
}

std::unique_ptr<WDCImagePageTableView> PageEditorFixture::makePageTable(const QStringList& paths, bool strip)
{
    auto table = std::make_unique<WDCImagePageTableView>(strip, !strip);
    table->resize(strip ? 700 : 340, strip ? 180 : 480);
    table->setCellSize(QSizeF(102, 144), 6);
    table->show();
    table->addFiles(paths);
    waitForPages(*table);
    return table;
}

void PageEditorFixture::waitForPages(const WDCImagePageTableView& table)
{
    serveUntil([&] {
        for (const auto& page : table.imagePages()) {
            if (page->isLoading())
                return false;
        }
        return true;
    });
}

bool PageEditorFixture::serveUntil(const std::function<bool()>& done)
{
    // The condition is tested before anything is served, so one that already holds returns at
    // once. Otherwise each round lets the background tasks finish and then handles events for up
    // to 5 ms, since a finished task may still need the main thread to take in its reply.
    for (int round = 0; round < 20000; ++round) {
        if (done())
            return true;
        WDCFileManager::defaultManager().waitForDone();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    // One last look covers what the final round brought about.
    return done();
}

QStringList PageEditorFixture::pageNames(const WDCImagePageTableView& table)
{
    QStringList names;
    for (const auto& page : table.imagePages()) {
        QString name = QFileInfo(page->path()).completeBaseName();
        // Page numbers start at 1 here: the second page of D.pdf becomes "D#2", while A.jpg is
        // just "A".
        if (page->pageNo() > 0)
            name += QStringLiteral("#%1").arg(page->pageNo());
        names.append(name);
    }
    return names;
}

std::vector<int> PageEditorFixture::selectedRows(const WDCImagePageTableView& table)
{
    std::vector<int> rows;
    for (int i = 0; i < table.numOfCells(); ++i) {
        if (table.cells()[std::size_t(i)]->isSelected())
            rows.push_back(i);
    }
    return rows;
}
