#pragma once

// The page strip of the save-files dialog of one-click jobs: the pages the
// running job scanned, which the user may also turn in quarter turns before
// they are saved, with file-name previews for JPEG, TIFF, one PDF per page
// and PICT. The turns are applied to the job's page files at OK
// (rotateImage); each page file is replaced only by a complete turned file.
// Without a running job the strip stays empty. Main thread only.

#include "mfpSavePDFPreviewController.h"

#include "MacTypes.h"

class MFPSavePreviewController final : public mfpSavePDFPreviewController {
public:
    explicit MFPSavePreviewController(mfpSavePDFDlog* dialog);

    std::int32_t numberOfCheckedItems() const override;
    // Turns the selected page by `quarterTurns` (3 left, 1 right) for the
    // file kind `kind`; a turn that makes a page too large for PICT while the
    // kind is PICT is refused with its alert.
    void setRotate(std::int32_t quarterTurns, SaveFileKind kind);
    // Writes the pending turns into the job's page files, in strip order. At
    // the first page that cannot be turned the write error is shown and its
    // status returned; the pages turned before it keep their turn (and no
    // longer have one pending), that page and the rest keep theirs.
    StatusCode rotateImage();
    // The labels of the strip, in strip order.
    QStringList getFileNames() const;

    QImage getImageThumbnail(std::int32_t item) override;
    QImage getRotateImageThumbnail(std::int32_t item, std::int32_t rotateKind);
    void previewImageDoubleAction() override;

protected:
    bool isPreviewKind(SaveFileKind kind) const override;
    bool hasFileNamePreview(SaveFileKind kind) const override;
    bool remembersFileName(SaveFileKind previousKind) const override;
    void modeChangeForKind(SaveFileKind kind) override;
    void beforeInitPreviewView() override;
    void setupDataArray() override;
    bool zoomTitledForKind(SaveFileKind kind) const override;
};
