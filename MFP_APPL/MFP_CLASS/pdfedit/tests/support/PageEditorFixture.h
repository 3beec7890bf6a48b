#pragma once

// The page editor on real files: pictures and PDFs written by the test
// (PDFs through our own writer, so the import side takes them as ours),
// page tables whose thumbnails have arrived, and what the editor asks of the
// main menu and the lists.

#include "BridgeFixture.h"
#include "TempHome.h"
#include "WDCImagePageTableView.h"

#include <QColor>
#include <QList>
#include <QSize>
#include <QStringList>

#include <memory>

class ScriptedAlerts;

// What the editor asked of the main menu (EditorWindow connects it).
struct MainMenuRequests {
    QList<bool> menuEnabled;
    int guidanceChecks = 0;
};

class PageEditorFixture : public TempHome {
protected:
    void SetUp() override;
    void TearDown() override;

    // A JPEG marked in its top-left quarter.
    QString writeJpeg(const QString& name, QColor colour, QSize size = QSize(60, 80));
    // A PDF of one JPEG page per colour, written by our PDF writer.
    QString writeOurPdf(const QString& name, const QList<QColor>& colours);
    // A shown page table (grid unless `strip`) holding `paths`, thumbnails arrived.
    std::unique_ptr<WDCImagePageTableView> makePageTable(const QStringList& paths, bool strip = false);
    // Serves the file manager's replies until no page of `table` is loading.
    static void waitForPages(const WDCImagePageTableView& table);
    // Serves events until `done` answers true (at most a generous bound of rounds).
    static bool serveUntil(const std::function<bool()>& done);
    // Names of the pages' files, with "#n" for a PDF page.
    static QStringList pageNames(const WDCImagePageTableView& table);
    static std::vector<int> selectedRows(const WDCImagePageTableView& table);

    // Fills the selected-image list with `paths`, in order.
    void listPaths(const QStringList& paths);

    SelectedImageList selected;
    MainMenuRequests core;
    // What the editor window of the test announced (noteCopies).
    QObject observer;
    QList<WrittenCopy> copies;
};
