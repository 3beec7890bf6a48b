#pragma once

// Fixture of the save preview and save-as-PDF dialog tests: a manual clock,
// a picture list of generated JPEGs in a scan folder (each of its own
// colour, so its place in a written PDF shows), and the save-as-PDF dialog
// set up as the save-as-PDF action sets it up.

#include "SaveDestinationFixture.h"

#include "Clock.h"
#include "Rosterkeep.h"
#include "RosterkeepParentView.h"

#include <QColor>
#include <QList>
#include <QString>

#include <memory>

class QMimeData;
class mfpSavePDFDlog;
class mfpSavePDFImageMatrix;
class mfpSavePDFPreviewController;

class SaveDialogFixture : public SaveDestinationFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // The colour of picture `index`.
    static QColor colourOf(int index);
    // `count` checked pictures; with `oneFile` they all show the same small
    // file (for strips of many pictures).
    void makePictures(int count, bool oneFile = false);
    // A PDF of `pages` pages written by our own writer (or, `foreign`, by Qt).
    QString writePdf(const QString& name, int pages, bool foreign = false);

    // The dialog, initialised for the destination folder.
    void initDialog(bool noMultiPDF = false);
    // Shows the dialog and builds its strip as the start of a run does.
    void showStrip();
    // Ticks the loader until no cell of either strip waits or loads.
    void loadVisibleThumbnails();
    mfpSavePDFPreviewController& preview() const;
    mfpSavePDFImageMatrix& strip() const;
    QList<std::int32_t> order() const;

    // A pixel of a written or scaled picture: near its colour, not equal.
    static bool near(QRgb pixel, const QColor& colour);
    void pressThumbnail(int column);
    // A drag of `data` over the strip, the dragged image's left edge at
    // `left`, dropped there; true when the strip took the drop.
    bool dropOnStrip(const QMimeData& data, int left);

    class NoView final : public RosterkeepParentView {
    public:
        CIntakery* mGetStorageCache() override { return nullptr; }
        void removeToolTip(qint64) override { }
    };

    ManualClock clock;
    NoView view;
    std::unique_ptr<Rosterkeep> list;
    QStringList pictureFiles;
    std::unique_ptr<mfpSavePDFDlog> dialog;
};
