#pragma once

// The page matrix of the save-files dialog: the same as the save-as-PDF
// dialog's, posting its own notification so each preview hears only its
// own strip. Main thread only.

#include "mfpSavePDFImageMatrix.h"

class MFPSaveImageMatrix final : public mfpSavePDFImageMatrix {
public:
    using mfpSavePDFImageMatrix::mfpSavePDFImageMatrix;
    QString arrangedNotificationName() const override { return QString::fromLatin1(kMFPThumbnailArrangedEX); }
};
