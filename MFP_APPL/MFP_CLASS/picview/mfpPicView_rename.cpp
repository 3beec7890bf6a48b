// The in-place rename of a picture file in the computer view's grid: the
// field opens over the picture's name when drawing finds the record marked,
// and when editing ends the record, the storage cache and the
// selected-image list follow the file to its new name.

#include "mfpPicView.h"

#include "CIntakery.h"
#include "GridGeometry_p.h"
#include "MFPNameChangeField.h"
#include "PicViewNeighbours.h"

#include <QFileInfo>

namespace {

// View mode of the browser's history view.
constexpr std::int32_t kRenameHistoryViewMode = 7;

} // namespace

void mfpPicView::mStartNameChange(qint64 index, const QRectF& labelRect)
{
    Handle<PicData>* block = mGetPicDataH(nullptr);
    if (_nameChangeField || !block || index < 0 || index >= qint64(block->size()))
        return;
    const PicData& record = block->values()[std::size_t(index)];
    if (record.path.isEmpty())
        return;
    auto* field = new MFPNameChangeField(viewRect(labelRect).toAlignedRect(), this);
    field->setStringValue(QFileInfo(record.name.isEmpty() ? record.path : record.name).completeBaseName());
    field->setFont(mNameTitleFont);
    field->setFilePath(record.path);
    field->setHistoryTransfer([](const QString& from, const QString& to) {
        if (browserViewMode() == kRenameHistoryViewMode)
            PicViewNeighbours::current().renameHistoryName(from, to);
    });
    connect(field, &MFPNameChangeField::textDidEndEditing, this,
        [this](MFPNameChangeTextField* text) { controlTextDidEndEditing(text); });
    field->show();
    field->selectText();
    field->fitTextFieldArea();
    _nameChangeField = field;
    PicViewNeighbours::current().setNameChangeMode(true);
}

void mfpPicView::controlTextDidEndEditing(MFPNameChangeTextField* text)
{
    MFPNameChangeField* field = _nameChangeField;
    if (!field || !text || text != field->textField())
        return;
    PicViewNeighbours& neighbours = PicViewNeighbours::current();
    if (field->executeNameChange()) {
        const QString source = field->srcPath();
        const QString destination = field->dstPath();
        if (PicData* record = mGetPicDataPtrAtPath(source)) {
            record->name = QFileInfo(destination).fileName();
            record->nameSize = measureName(record->name);
            record->path = destination.normalized(QString::NormalizationForm_C);
            record->url = QFileInfo::exists(destination) ? QUrl::fromLocalFile(destination) : QUrl();
            forgetToolTip(*record);
            if (mStorageCache && GridGeometry::cacheEntry(*record) != 0)
                mStorageCache->SetFilePathAt(destination, GridGeometry::cacheEntry(*record));
            mSetToolTipToData(*record, mGetIndexAtPath(record->path));
            neighbours.updateSelectedImageInfo(source, destination, *record);
            _isChangedName = true;
        }
        update();
    }
    // The field may still be delivering the end of editing: it goes once that is over.
    field->hide();
    field->deleteLater();
    _nameChangeField = nullptr;
    neighbours.setNameChangeMode(false);
}
