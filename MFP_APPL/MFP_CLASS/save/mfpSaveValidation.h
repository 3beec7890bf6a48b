#pragma once

// What the save and save-as-PDF tasks check before a dialog opens: whether
// the checked pictures fit the chosen file kind, and which kinds the save
// dialog offers for them. The picture-view manager and the save dialogs ask
// the same questions. Main thread only.

#include "MFPGlobalRecord.h"
#include "mfpSaveFileParam.h"

#include <vector>

class QWidget;
class Rosterkeep;

namespace mfpSaveValidation {

// True when every checked, valid picture of `list` may be saved as `fileKind`;
// otherwise the reason is shown on `dialog` (warning) and the answer is
// false. The flags start true and are only ever cleared here: high
// compression possible, correction settings possible, creator marks
// allowed. Any of them may be null. Pictures with 16 bits per sample warn
// once per run of them for JPEG and PICT; the check goes on.
bool mValidateImageSize(Rosterkeep* list, MediaMode mediaMode, SaveFileKind fileKind, QWidget* dialog,
                        bool* pdfHighCompression, bool* pdfDetailSetting, bool* pdfIsCreate);

// The kinds the save dialog offers for the checked pictures of a document
// or film scan, in pop-up order: a film offers TIFF and PICT only while no
// picture is auto-corrected; a document offers JPEG only when `jpegOK` (no
// checked page is 1-bit) and TIFF only while none is auto-corrected, and
// JPEG alone once one is. Empty for other media modes.
std::vector<SaveFileKind> savePCOfferedKinds(MediaMode mediaMode, bool anyAutoCorrected, bool jpegOK);

} // namespace mfpSaveValidation
