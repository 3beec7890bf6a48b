/*
 * Runs the modal dialog in which the EXIF entries of one or more scanned pictures are edited.
 * open() keeps the files that have a record and gives each a working copy; the controls show one
 * file at a time. _currentExifMgr decides which record updateView() reads, updateExifMgr() writes
 * and the tables display, so handlers point it at a working copy or at the backup settings for a
 * moment and then back at the real record. Apply and OK copy all working copies into the real
 * records and store the shown values as backup settings in the preferences.
 */
#include "ExifSettingDlogController.h"

#include "MFPExifListManager.h"

#include "CalendarComboBox.h"
#include "MFPLimitationTextField.h"
#include "MFPLimitationTextView.h"

#include "DialogService.h"
#include "LocalizedString.h"
#include "PreferenceManager.h"
#include "SharedSlot.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// constinit requires constant initialisation, so the slot is ready before any dynamic initialiser
// runs.
constinit SharedSlot<ExifSettingDlogController> sharedExifSettingDlogControllerSlot;

using Tag = MFPEXIFManager::ExifItemTag;

constexpr int kTitleAndArtistBytes = 255;
// The comment goes out with an 8-byte character-code prefix: 255 in all.
constexpr int kCommentBytes = 247;
// Must agree with the cases in stdExifTagInfoAtIndex(), rows 0 to 10.
constexpr int kBasicRows = 11;
const QString kPreferenceKey = QStringLiteral("ExifSetting");
const QString kTagColumn = QStringLiteral("ExifTag");

QString exifText(int number)
{
    return LocalizedString(QStringLiteral("IDS_EXIF_MSG_%1").arg(number));
}

// Both ends of a range are included, and ranges are joined without a gap: {39, 40} and {44, 58}
// give 17 keys, with key 44 at index 2. Keys are returned rather than texts, so translation
// happens when an item is shown.
QStringList exifKeys(std::initializer_list<std::pair<int, int>> ranges)
{
    QStringList keys;
    for (const auto& [first, last] : ranges) {
        for (int number = first; number <= last; ++number)
            keys.append(QStringLiteral("IDS_EXIF_MSG_%1").arg(number));
    }
    return keys;
}

// The items with a pop-up, their key lists (in item order) and preference keys.
struct PopupRow {
    Tag tag;
    // A key's position is both the combo box index and the number kept in records and preferences.
    // Inserting a key in the middle would change the meaning of values already stored.
    QStringList keys;
    const char* preferenceKey;
};

// Built on the first call and constant from then on, so the pointers that popupRow() hands out
// stay valid. Rows are found by tag, so their order here does not matter.
const std::vector<PopupRow>& popupRows()
{
    static const std::vector<PopupRow> rows = {
        {MFPEXIFManager::kSceneTypeTag, exifKeys({{32, 35}}), "SceneType"},
        {MFPEXIFManager::kExposureModeTag, exifKeys({{36, 38}}), "ExposureMode"},
        {MFPEXIFManager::kShutterSpeedTag, exifKeys({{39, 40}, {44, 58}}), "ShutterSpeed"},
        {MFPEXIFManager::kApertureTag, exifKeys({{59, 69}}), "Aperture"},
        {MFPEXIFManager::kFlashTag, exifKeys({{70, 71}}), "Flash"},
        {MFPEXIFManager::kISOSpeedTag, exifKeys({{72, 78}}), "ISOSpeed"},
    };
    return rows;
}

// Returns null for items without a pop-up, such as the title, so the result must be tested.
const PopupRow* popupRow(std::int32_t tag)
{
    for (const PopupRow& row : popupRows()) {
        if (row.tag == tag)
            return &row;
    }
    return nullptr;
}

// The item index a record keeps for a pop-up (flash: 1 when fired).
std::int32_t popupIndex(const MFPEXIFManager& record, std::int32_t tag)
{
    // Items without a pop-up give 0, which is also a valid first index; the caller has to know
    // from popupRow() whether the number means anything.
    switch (tag) {
    case MFPEXIFManager::kSceneTypeTag: return record.sceneType();
    case MFPEXIFManager::kExposureModeTag: return record.exposureMode();
    case MFPEXIFManager::kShutterSpeedTag: return record.shutterSpeed();
    case MFPEXIFManager::kApertureTag: return record.aperture();
    case MFPEXIFManager::kFlashTag: return record.flash() ? 1 : 0;
    case MFPEXIFManager::kISOSpeedTag: return record.ISOSpeed();
    default: return 0;
    }
}

void setPopupIndex(MFPEXIFManager& record, std::int32_t tag, std::int32_t index)
{
    switch (tag) {
    case MFPEXIFManager::kSceneTypeTag: record.setSceneType(index); break;
    case MFPEXIFManager::kExposureModeTag: record.setExposureMode(index); break;
    case MFPEXIFManager::kShutterSpeedTag: record.setShutterSpeed(index); break;
    case MFPEXIFManager::kApertureTag: record.setAperture(index); break;
    // Any index other than 1 turns flash off, including the -1 of a combo box without a selection.
    case MFPEXIFManager::kFlashTag: record.setFlash(index == 1); break;
    case MFPEXIFManager::kISOSpeedTag: record.setISOSpeed(index); break;
    default: break;
    }
}

// Check-box label keys, by tag.
constexpr const char* kCheckKeys[MFPEXIFManager::kExifItemCount] = {
    "IDS_EXIF_MSG_18", "IDS_EXIF_MSG_19", "IDS_EXIF_MSG_20", "IDS_EXIF_MSG_21", "IDS_EXIF_MSG_22",
    "IDS_EXIF_MSG_23", "IDS_EXIF_MSG_24", "IDS_EXIF_MSG_25", "IDS_EXIF_MSG_26", "IDS_EXIF_MSG_27",
};
// Indexed by tag like the keys above, so a name's position must equal the tag that controlOfTag()
// maps to the matching control.
constexpr const char* kCheckNames[MFPEXIFManager::kExifItemCount] = {
    "oImageTitleChk", "oOwnerNameChk", "oTookDateChk", "oSceneChk", "oExposureModeChk",
    "oShutterSpeedChk", "oContractChk", "oFlashChk", "oFilmSensibilityChk", "oUserCommentChk",
};

QTableWidget* infoTable(QWidget* parent, int rows, const char* name)
{
    auto* table = new QTableWidget(rows, 2, parent);
    table->setObjectName(QString::fromLatin1(name));
    table->setHorizontalHeaderLabels({exifText(80), exifText(81)});
    table->verticalHeader()->hide();
    table->horizontalHeader()->setStretchLastSection(true);
    // The tables are for display only; changes are made in the controls beside them and reach the
    // tables through reloadTables().
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->setColumnWidth(0, 150);
    return table;
}

} // namespace

ExifSettingDlogController& ExifSettingDlogController::sharedExifSettingDlogController()
{
    return sharedExifSettingDlogControllerSlot.get();
}

void ExifSettingDlogController::setSharedForTest(std::unique_ptr<ExifSettingDlogController> controller)
{
    sharedExifSettingDlogControllerSlot.set(std::move(controller));
}

ExifSettingDlogController::ExifSettingDlogController()
{
    setObjectName(QStringLiteral("ExifSettingDlogController"));
    setWindowTitle(exifText(1));
    auto* layout = new QVBoxLayout(this);
    oFileSelectPop = new QComboBox(this);
    oFileSelectPop->setObjectName(QStringLiteral("oFileSelectPop"));
    layout->addWidget(oFileSelectPop);

    auto* columns = new QHBoxLayout;
    auto* tables = new QVBoxLayout;
    oBasicInfoTitle = new QLabel(exifText(29), this);
    oBasicInfoTable = infoTable(this, kBasicRows, "oBasicInfoTable");
    oExInfoTitle = new QLabel(exifText(30), this);
    oExInfoTable = infoTable(this, MFPEXIFManager::kExifItemCount, "oExInfoTable");
    tables->addWidget(oBasicInfoTitle);
    tables->addWidget(oBasicInfoTable);
    tables->addWidget(oExInfoTitle);
    tables->addWidget(oExInfoTable);
    columns->addLayout(tables, 1);

    auto* items = new QGridLayout;
    for (int tag = 0; tag < MFPEXIFManager::kExifItemCount; ++tag) {
        auto* box = new QCheckBox(LocalizedString(QString::fromLatin1(kCheckKeys[tag])), this);
        box->setObjectName(QString::fromLatin1(kCheckNames[tag]));
        checkBoxes[std::size_t(tag)] = box;
        items->addWidget(box, tag, 0);
        // The handler counts its items from 1, hence tag + 1. clicked is emitted for the user's
        // clicks but not by setChecked(), so code that sets a box has to call the handler itself.
        connect(box, &QCheckBox::clicked, this, [this, tag] { mAct_InfoCheckBox(tag + 1); });
    }
    oImageTitleField = new MFPLimitationTextField(this);
    oImageTitleField->setObjectName(QStringLiteral("oImageTitleField"));
    oImageTitleField->setLimitByts(kTitleAndArtistBytes);
    oOwnerNameText = new MFPLimitationTextField(this);
    oOwnerNameText->setObjectName(QStringLiteral("oOwnerNameText"));
    oOwnerNameText->setLimitByts(kTitleAndArtistBytes);
    oTookDatePop = new CalendarComboBox(this);
    oTookDatePop->setObjectName(QStringLiteral("oTookDatePop"));
    const auto popup = [this](const char* name) {
        auto* box = new QComboBox(this);
        box->setObjectName(QString::fromLatin1(name));
        return box;
    };
    oScenePop = popup("oScenePop");
    oExposureModePop = popup("oExposureModePop");
    oShutterSpeedPop = popup("oShutterSpeedPop");
    oContractPop = popup("oContractPop");
    oFlashPop = popup("oFlashPop");
    oFilmSensibilityPop = popup("oFilmSensibilityPop");
    oUserComment = new MFPLimitationTextView(this);
    oUserComment->setObjectName(QStringLiteral("oUserComment"));
    oUserComment->setLimitByts(kCommentBytes);
    oUserComment->setFixedHeight(60);
    oISOTitle = new QLabel(exifText(31), this);
    // Has to come after the last control is created, because controlOfTag() returns the member
    // pointers as they are at this moment. The grid row equals the tag, which puts each control
    // beside its check box.
    for (int tag = 0; tag < MFPEXIFManager::kExifItemCount; ++tag)
        items->addWidget(controlOfTag(tag), tag, 1);
    items->addWidget(oISOTitle, MFPEXIFManager::kISOSpeedTag, 2);
    columns->addLayout(items, 1);
    layout->addLayout(columns);

    oTakeOverSettingChk = new QCheckBox(exifText(28), this);
    oTakeOverSettingChk->setObjectName(QStringLiteral("oTakeOverSettingChk"));
    layout->addWidget(oTakeOverSettingChk);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    oCancelButton = new QPushButton(LocalizedString(QStringLiteral("IDS_SET1_MSG_13")), this);
    oCancelButton->setObjectName(QStringLiteral("oCancelButton"));
    oApplyButton = new QPushButton(LocalizedString(QStringLiteral("IDS_ONECLICK_DLG_MSG_34")), this);
    oApplyButton->setObjectName(QStringLiteral("oApplyButton"));
    oOkButton = new QPushButton(LocalizedString(QStringLiteral("IDS_SET1_MSG_14")), this);
    oOkButton->setObjectName(QStringLiteral("oOkButton"));
    oOkButton->setDefault(true);
    buttons->addWidget(oCancelButton);
    buttons->addWidget(oApplyButton);
    buttons->addWidget(oOkButton);
    layout->addLayout(buttons);

    connect(oOkButton, &QPushButton::clicked, this, [this] { mAct_OK(); });
    connect(oApplyButton, &QPushButton::clicked, this, [this] { mAct_Apply(); });
    connect(oCancelButton, &QPushButton::clicked, this, [this] { mAct_Cancel(); });
    connect(oTakeOverSettingChk, &QCheckBox::clicked, this, [this] { mAct_TakeOverSettingChk(); });
    // activated fires for a choice by the user, not for setCurrentIndex(), so resetPopups() and
    // mAct_FileSelectPop() can set the index without starting another file change.
    connect(oFileSelectPop, &QComboBox::activated, this, [this](int index) { mAct_FileSelectPop(index); });
}

ExifSettingDlogController::~ExifSettingDlogController() = default;

// The one mapping from tags to controls. For the tags in popupRows() the result must be a
// QComboBox, as other methods cast it without a check. Unknown tags give null.
QWidget* ExifSettingDlogController::controlOfTag(std::int32_t tag) const
{
    switch (tag) {
    case MFPEXIFManager::kTitleTag: return oImageTitleField;
    case MFPEXIFManager::kArtistTag: return oOwnerNameText;
    case MFPEXIFManager::kOriginalDateTag: return oTookDatePop;
    case MFPEXIFManager::kSceneTypeTag: return oScenePop;
    case MFPEXIFManager::kExposureModeTag: return oExposureModePop;
    case MFPEXIFManager::kShutterSpeedTag: return oShutterSpeedPop;
    case MFPEXIFManager::kApertureTag: return oContractPop;
    case MFPEXIFManager::kFlashTag: return oFlashPop;
    case MFPEXIFManager::kISOSpeedTag: return oFilmSensibilityPop;
    case MFPEXIFManager::kUserCommentTag: return oUserComment;
    default: return nullptr;
    }
}

// The comment view is switched through its editable state and stays enabled as a widget, so
// isEnabled() would report it as on even with its box cleared.
bool ExifSettingDlogController::controlEnabled(std::int32_t tag) const
{
    if (tag == MFPEXIFManager::kUserCommentTag)
        return oUserComment->isEditable();
    const QWidget* control = controlOfTag(tag);
    return control && control->isEnabled();
}

// Ids to use for the names given to open(). Without a value, a name's position is its id; an empty
// list leaves no files, and open() ends at once. done() clears the list, so it has to be set again
// before the next open().
void ExifSettingDlogController::setFileList(std::optional<QList<std::int32_t>> fileList)
{
    _fileList = std::move(fileList);
}

void ExifSettingDlogController::open(const QStringList& fileNames, std::int32_t selected)
{
    // The controller is shared and reused, so the result of the previous run has to be cleared
    // first.
    _isSuccess = false;
    _exifMgrList = &MFPExifListManager::sharedMFPExifListManager();
    // Only names whose record exists are listed; the rest could not be written anyway.
    const qsizetype count = _fileList ? std::min(fileNames.size(), _fileList->size()) : fileNames.size();
    _fileNames.clear();
    QList<std::int32_t> ids;
    _selectFile = 0;
    for (qsizetype i = 0; i < count; ++i) {
        const std::int32_t id = _fileList ? _fileList->at(i) : static_cast<std::int32_t>(i);
        if (!_exifMgrList->exifDataAtItemID(id))
            continue;
        // selected counts in the caller's list, but _selectFile must count in the filtered one.
        // With names A, B, C, no record for B and selected 2, C ends up at position 1. If the
        // selected file itself has no record, the first listed file is shown.
        if (i == selected)
            _selectFile = static_cast<std::int32_t>(_fileNames.size());
        _fileNames.append(fileNames.at(i));
        ids.append(id);
    }
    // From here on one index fits _fileNames, _fileList, the working copies, the take-over flags
    // and the file pop-up alike.
    _fileList = ids;
    if (_fileNames.isEmpty()) {
        done(0);
        return;
    }
    // The pop-ups need their items before updateView() selects one, since an index set on an empty
    // combo box is lost. resetPopups() also sets _currentExifMgr, which updateView() dereferences.
    resetPopups();
    updateView();
    // Fills the backup settings without showing them; they reach the controls when the take-over
    // box is ticked.
    loadBackupExifInfo();
    DialogService::shared().runModal(*this);
}

void ExifSettingDlogController::resetPopups()
{
    oFileSelectPop->clear();
    _isUseBackUpList.clear();
    _exifMgrViewList.clear();
    for (qsizetype i = 0; i < _fileNames.size(); ++i) {
        oFileSelectPop->addItem(QStringLiteral("%1.jpg").arg(_fileNames.at(i)));
        _isUseBackUpList.append(false);
        auto copy = std::make_unique<MFPEXIFManager>();
        // The dereference relies on open() having listed only ids with a record. Edits go into
        // this copy, so Cancel can drop them without touching the real record.
        copy->copyExifDataAtMgr(*_exifMgrList->exifDataAtItemID(_fileList->at(i)));
        _exifMgrViewList.push_back(std::move(copy));
    }
    // Between handler calls the pointer rests on the real record of the shown file, so the tables
    // display what has been applied and not what is being typed.
    _currentExifMgr = _exifMgrList->exifDataAtItemID(_fileList->at(_selectFile));
    oFileSelectPop->setCurrentIndex(_selectFile);

    // Brings the controls in line with the present state of their check boxes; updateView()
    // repeats this once the record's own flags are set.
    for (const std::int32_t tag : {MFPEXIFManager::kTitleTag, MFPEXIFManager::kArtistTag,
                                   MFPEXIFManager::kOriginalDateTag, MFPEXIFManager::kUserCommentTag})
        mAct_InfoCheckBox(tag + 1);
    oTookDatePop->setExifDateFormat(true);
    for (const PopupRow& row : popupRows()) {
        auto* box = static_cast<QComboBox*>(controlOfTag(row.tag));
        box->clear();
        for (const QString& key : row.keys)
            box->addItem(LocalizedString(key));
        box->setCurrentIndex(0);
        mAct_InfoCheckBox(row.tag + 1);
    }
    oTakeOverSettingChk->setChecked(false);
    reloadTables(true, true);
}

// Copies _currentExifMgr into the controls; updateExifMgr() is the reverse. Controls are
// overwritten without asking, so edits worth keeping must be saved before the call.
void ExifSettingDlogController::updateView()
{
    const MFPEXIFManager& record = *_currentExifMgr;
    oImageTitleField->setText(record.title());
    oOwnerNameText->setText(record.artist());
    oTookDatePop->setDate(record.createDate());
    for (const PopupRow& row : popupRows())
        static_cast<QComboBox*>(controlOfTag(row.tag))->setCurrentIndex(popupIndex(record, row.tag));
    oUserComment->setPlainText(record.userComment());
    for (int tag = 0; tag < MFPEXIFManager::kExifItemCount; ++tag) {
        // setChecked() does not emit clicked, so the next call is what enables or disables the
        // control.
        checkBoxes[std::size_t(tag)]->setChecked(record.isExifItemEnabledAtTag(tag));
        mAct_InfoCheckBox(tag + 1);
    }
}

// Values are written for switched-off items too; just the enabled flag tells them apart. A text
// therefore comes back when its item is ticked again.
void ExifSettingDlogController::updateExifMgr()
{
    // Runs before text() is read, so that a correction made by the check is what gets stored.
    oImageTitleField->checkString();
    oOwnerNameText->checkString();
    MFPEXIFManager& record = *_currentExifMgr;
    record.setTitle(oImageTitleField->text());
    record.setArtist(oOwnerNameText->text());
    record.setCreateDate(oTookDatePop->currentDate());
    for (const PopupRow& row : popupRows())
        setPopupIndex(record, row.tag, static_cast<QComboBox*>(controlOfTag(row.tag))->currentIndex());
    record.setUserComment(oUserComment->toPlainText());
    // The flag is taken from the control and not from the check box, so mAct_InfoCheckBox() must
    // have run after any change to a box.
    for (int tag = 0; tag < MFPEXIFManager::kExifItemCount; ++tag)
        record.setExifItemEnabled(controlEnabled(tag), tag);
}

// checkTag is the tag plus one: 1 means tag 0. Numbers outside the item range are ignored, which
// also protects the array access below.
void ExifSettingDlogController::mAct_InfoCheckBox(std::int32_t checkTag)
{
    const std::int32_t tag = checkTag - 1;
    if (tag < 0 || tag >= MFPEXIFManager::kExifItemCount)
        return;
    const bool on = checkBoxes[std::size_t(tag)]->isChecked();
    if (tag == MFPEXIFManager::kTitleTag)
        oImageTitleField->setEnabled(on);
    else if (tag == MFPEXIFManager::kArtistTag)
        oOwnerNameText->setEnabled(on);
    else if (tag == MFPEXIFManager::kUserCommentTag) {
        oUserComment->setEditable(on);
        // Because the view stays enabled, Qt does not grey its text. The colour is set by hand:
        // black when editable, otherwise the palette's colour for disabled text.
        QPalette palette = oUserComment->palette();
        palette.setColor(QPalette::Text, on ? QColor(Qt::black) : palette.color(QPalette::Disabled, QPalette::WindowText));
        oUserComment->setPalette(palette);
    } else
        controlOfTag(tag)->setEnabled(on);
}

void ExifSettingDlogController::mAct_FileSelectPop(std::int32_t index)
{
    // Also turns away -1 and indexes past the working copies, which are used as array positions
    // below.
    if (index == _selectFile || index < 0 || index >= static_cast<std::int32_t>(_exifMgrViewList.size()))
        return;
    // The order matters: the controls still show the old file, so they are saved to its working
    // copy before the new file's copy replaces them. Afterwards the pointer goes to the new file's
    // real record for the tables.
    _currentExifMgr = _exifMgrViewList[std::size_t(_selectFile)].get();
    updateExifMgr();
    _currentExifMgr = _exifMgrViewList[std::size_t(index)].get();
    updateView();
    _currentExifMgr = _exifMgrList->exifDataAtItemID(_fileList->at(index));
    // Restores this file's own take-over state. setChecked() does not trigger
    // mAct_TakeOverSettingChk(), so the values just loaded stay as they are.
    oTakeOverSettingChk->setChecked(_isUseBackUpList.at(index));
    _selectFile = index;
    oFileSelectPop->setCurrentIndex(index);
    reloadTables(true, true);
}

// Ticking saves the controls to the working copy and then shows the backup settings. Unticking
// shows the working copy again and drops whatever the controls held at that moment.
void ExifSettingDlogController::mAct_TakeOverSettingChk()
{
    MFPEXIFManager* kept = _currentExifMgr;
    _currentExifMgr = _exifMgrViewList[std::size_t(_selectFile)].get();
    if (oTakeOverSettingChk->isChecked()) {
        updateExifMgr();
        _currentExifMgr = &_backupExifMgr;
        updateView();
        _isUseBackUpList[_selectFile] = true;
    } else {
        updateView();
        _isUseBackUpList[_selectFile] = false;
    }
    // The real record becomes current again; otherwise a table reload would show the working copy
    // or the backup.
    _currentExifMgr = kept;
}

// Leaves _currentExifMgr on the backup settings, so the caller must put it back or close the
// dialog.
void ExifSettingDlogController::copyEditsToRecords()
{
    _currentExifMgr = _exifMgrViewList[std::size_t(_selectFile)].get();
    updateExifMgr();
    // The same controls are read a second time, so the values of the file on display become the
    // settings offered for take-over, in this run and later ones.
    _currentExifMgr = &_backupExifMgr;
    updateExifMgr();
    saveBackupExifInfo();
    // Covers all listed files, not just the one shown: files edited earlier were saved to their
    // copies when the user moved on.
    for (std::size_t i = 0; i < _exifMgrViewList.size(); ++i) {
        // The record is looked up anew, and a file whose record has gone meanwhile is skipped.
        if (MFPEXIFManager* record = _exifMgrList->exifDataAtItemID(_fileList->at(qsizetype(i))))
            record->copyExifDataAtMgr(*_exifMgrViewList[i]);
    }
}

void ExifSettingDlogController::mAct_Apply()
{
    MFPEXIFManager* kept = _currentExifMgr;
    copyEditsToRecords();
    _currentExifMgr = kept;
    // The basic table shows values that these controls do not edit, so filling the extended one is
    // enough.
    reloadTables(false, true);
}

void ExifSettingDlogController::mAct_OK()
{
    copyEditsToRecords();
    // Must be set before done(), which ignores its argument and takes the result from this flag.
    _isSuccess = true;
    done(1);
}

// Drops edits made since the last Apply; what Apply has already copied into the records stays
// there.
void ExifSettingDlogController::mAct_Cancel()
{
    done(0);
}

// QDialog::reject() also arrives here, so closing with Escape gets the same cleanup. The pointers
// are cleared because the records belong to the list manager and could change before the next
// open().
void ExifSettingDlogController::done(int)
{
    _currentExifMgr = nullptr;
    _exifMgrList = nullptr;
    _fileList.reset();
    QDialog::done(_isSuccess ? 1 : 0);
}

// Keys that are missing leave the backup's present value alone, so an incomplete preference entry
// changes just what it contains.
void ExifSettingDlogController::loadBackupExifInfo()
{
    const QVariant stored = PreferenceManager::sharedManager().prefObjectForKey(kPreferenceKey);
    if (!stored.isValid())
        return;
    const QVariantMap values = stored.toMap();
    MFPEXIFManager& backup = _backupExifMgr;
    if (values.contains(QStringLiteral("Title")))
        backup.setTitle(values.value(QStringLiteral("Title")).toString());
    if (values.contains(QStringLiteral("Artist")))
        backup.setArtist(values.value(QStringLiteral("Artist")).toString());
    if (values.contains(QStringLiteral("UserComment")))
        backup.setUserComment(values.value(QStringLiteral("UserComment")).toString());
    if (values.contains(QStringLiteral("OriginalDate")))
        backup.setCreateDate(values.value(QStringLiteral("OriginalDate")).toDateTime());
    for (const PopupRow& row : popupRows()) {
        const QString key = QString::fromLatin1(row.preferenceKey);
        if (!values.contains(key))
            continue;
        const QVariant value = values.value(key);
        // Flash is stored as a boolean and becomes index 1 or 0; the others are stored as their
        // index. A value that is not a number reads as 0, the first item.
        setPopupIndex(backup, row.tag, row.tag == MFPEXIFManager::kFlashTag ? (value.toBool() ? 1 : 0) : value.toInt());
    }
    if (values.contains(QStringLiteral("UseItem"))) {
        const QVariantList used = values.value(QStringLiteral("UseItem")).toList();
        // A shorter list leaves the remaining flags unchanged, and surplus entries are ignored.
        for (int tag = 0; tag < MFPEXIFManager::kExifItemCount && tag < used.size(); ++tag)
            backup.setExifItemEnabled(used.at(tag).toBool(), tag);
    }
}

void ExifSettingDlogController::saveBackupExifInfo()
{
    const MFPEXIFManager& backup = _backupExifMgr;
    QVariantMap values;
    values.insert(QStringLiteral("Title"), backup.title());
    values.insert(QStringLiteral("Artist"), backup.artist());
    values.insert(QStringLiteral("UserComment"), backup.userComment());
    // An invalid date is left out, so that loading does not replace the backup's date with an
    // invalid one.
    if (backup.createDate().isValid())
        values.insert(QStringLiteral("OriginalDate"), backup.createDate());
    for (const PopupRow& row : popupRows()) {
        const std::int32_t index = popupIndex(backup, row.tag);
        values.insert(QString::fromLatin1(row.preferenceKey),
                      row.tag == MFPEXIFManager::kFlashTag ? QVariant(index == 1) : QVariant(index));
    }
    // The position in this list is the tag, which is how loadBackupExifInfo() reads it back.
    QVariantList used;
    for (int tag = 0; tag < MFPEXIFManager::kExifItemCount; ++tag)
        used.append(backup.isExifItemEnabledAtTag(tag));
    values.insert(QStringLiteral("UseItem"), used);
    PreferenceManager::sharedManager().setPrefObject(values, kPreferenceKey);
}

int ExifSettingDlogController::numberOfRowsInTableView(Table table) const
{
    return table == Table::Basic ? kBasicRows : MFPEXIFManager::kExifItemCount;
}

// Any identifier other than kTagColumn asks for the value column.
QString ExifSettingDlogController::objectValue(Table table, const QString& columnIdentifier, int row) const
{
    const bool isName = columnIdentifier == kTagColumn;
    return table == Table::Basic ? stdExifTagInfoAtIndex(row, isName) : extExifTagInfoAtIndex(row, isName);
}

QString ExifSettingDlogController::stdExifTagInfoAtIndex(int row, bool isName) const
{
    if (row < 0 || row >= kBasicRows)
        return {};
    // Names come from texts 2 to 12 and need no record; values are empty while no record is
    // current, as after done().
    if (isName)
        return exifText(row + 2);
    if (!_currentExifMgr)
        return {};
    const MFPEXIFManager& record = *_currentExifMgr;
    const auto pixels = [](double value) {
        // The text holds a placeholder for the number. The cast cuts off a fraction, so 2480.7
        // would show as 2480.
        return LocalizedString(QStringLiteral("IDS_EXIF_MSG_13")).arg(static_cast<int>(value));
    };
    switch (row) {
    case 0: return record.exifVersionStr();
    case 1: return record.makerName();
    case 2: return record.modelName();
    case 3: return record.appName();
    case 4: return LocalizedString(record.isGrayColor() ? QStringLiteral("MacLOCAL0008") : QStringLiteral("MacLOCAL0007"));
    case 5: return pixels(record.imageSize().width());
    case 6: return pixels(record.imageSize().height());
    case 7: return QString::number(record.resolutionX());
    case 8: return QString::number(record.resolutionY());
    case 9: return exifText(14);
    default: return record.scanDate().toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"));
    }
}

QString ExifSettingDlogController::extExifTagInfoAtIndex(int row, bool isName) const
{
    if (row < 0 || row >= MFPEXIFManager::kExifItemCount)
        return {};
    // Rows 0 to 9 take texts 82 to 91. The name is shown even for an item that is switched off,
    // whose value stays empty.
    if (isName)
        return exifText(row + 82);
    if (!_currentExifMgr || !_currentExifMgr->isExifItemEnabledAtTag(row))
        return {};
    const MFPEXIFManager& record = *_currentExifMgr;
    switch (row) {
    case MFPEXIFManager::kTitleTag: return record.title();
    case MFPEXIFManager::kArtistTag: return record.artist();
    case MFPEXIFManager::kOriginalDateTag:
        return record.createDate().isValid() ? record.createDate().toString(QStringLiteral("yyyy/MM/dd")) : QString();
    case MFPEXIFManager::kUserCommentTag: return record.userComment();
    default: {
        const PopupRow* popup = popupRow(row);
        const std::int32_t index = popupIndex(record, row);
        // A stored index may lie outside the key list. Shutter speed has 17 keys, so 0 to 16 give
        // a text and 17 gives an empty cell.
        return popup && index >= 0 && index < popup->keys.size() ? LocalizedString(popup->keys.at(index)) : QString();
    }
    }
}

// Reads through _currentExifMgr, so that pointer must be on the record to be shown before the
// call.
void ExifSettingDlogController::reloadTables(bool basic, bool extended)
{
    const auto fill = [this](QTableWidget* widget, Table table) {
        for (int row = 0; row < numberOfRowsInTableView(table); ++row) {
            for (int column = 0; column < 2; ++column) {
                const QString identifier = column == 0 ? kTagColumn : QStringLiteral("ExifValue");
                // The table takes ownership of the item and deletes the one it replaces, so
                // refilling does not pile up items.
                widget->setItem(row, column, new QTableWidgetItem(objectValue(table, identifier, row)));
            }
        }
    };
    if (basic)
        fill(oBasicInfoTable, Table::Basic);
    if (extended)
        fill(oExInfoTable, Table::Extended);
}
