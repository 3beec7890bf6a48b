/*
 * Runs an image-fix session over the pictures a host offers through its function list. An edit
 * goes from the tools or the preview to applyRecipe(), which records it in the history and asks
 * the renderer for a preview; previewArrived() takes the answer, matched by serial. Turns, undo,
 * redo and reset change the history first, then setState() brings the tools, the turned picture
 * and the renderer in line with it. A save takes the history's current state, through the engine
 * when its recipe needs that, and ends in handOver(). A step waiting for a save is kept in
 * _afterSave.
 */
#include "MendpixWindow.h"

#include "AlertService.h"
#include "LocalizedString.h"
#include "MendpixBitmaps.h"
#include "MendpixPreview.h"
#include "MendpixRegistry.h"
#include "MendpixTools.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTransform>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The preview is at most this long; the engine makes it from the picture.
constexpr int kPreviewLongSide = 1280;

// The share of the picture's height the miniature keeps nearly sharp, by level.
constexpr double kBandShare[3] = { 0.192, 0.128, 0.064 };

QString text(const char* key)
{
    return LocalizedString(QLatin1String(key));
}

// Codes without a text of their own, kMendpixRefused among them, get the general refusal.
QString refusalText(std::int32_t result)
{
    switch (result) {
    case kMendpixTooSmall:
        return LocalizedString(QStringLiteral("IDS_MENDPIX_TOO_SMALL"));
    case kMendpixTooLarge:
        return LocalizedString(QStringLiteral("IDS_MENDPIX_TOO_LARGE"));
    case kMendpixNoMemory:
        return LocalizedString(QStringLiteral("IDS_MENDPIX_NO_MEMORY"));
    default:
        return LocalizedString(QStringLiteral("IDS_MENDPIX_REFUSED"));
    }
}

// Normalized first, since a drag up or to the left gives negative sizes. An area wholly outside
// comes back empty, which the callers catch with their check for less than 2 pixels.
QRect clampedInto(QRect area, QSize size)
{
    return area.normalized().intersected(QRect(QPoint(0, 0), size));
}

} // namespace

MendpixWindow::MendpixWindow(const MXAPI_FUNCLIST& functions, const QRect& frame)
    : QWidget(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint)
    , _functions(functions)
{
    // The window deletes itself once a close is accepted, so it has to be created with new.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(text("IDS_MENDPIX_TITLE"));
    std::int32_t count = 0;
    _functions.GetImageCount(&count);
    // The host counts pictures from 1, the list's rows from 0; loadPicture() and handOver() add
    // the 1 back.
    for (std::int32_t i = 1; i <= count; ++i) {
        char* name = nullptr;
        char* path = nullptr;
        const bool named = _functions.GetImageFileName(std::uint32_t(i), &name, &path) == kMXResultOK;
        // A picture without a name still gets an entry: a gap would shift the later rows against
        // the host's numbers.
        _names.append(named ? QString::fromUtf8(name) : QString());
        _paths.append(named ? QString::fromUtf8(path) : QString());
        _functions.ReleaseImageFileName(std::uint32_t(i), name, path);
    }
    // Without a registered engine there is no renderer, and the window still turns and saves
    // pictures; uses of _renderer therefore check it first.
    if (MendpixCorrections* engine = registeredCorrections()) {
        _renderer = std::make_unique<MendpixRenderer>(
            engine, this, [this](const MendpixRenderer::Result& result) { previewArrived(result); },
            [this](const MendpixRenderer::Result& result) { wholeArrived(result); });
    }

    _list = new QListWidget;
    _list->addItems(_names);
    _list->setFixedWidth(160);
    _preview = new MendpixPreview;
    _tools = new MendpixTools;
    _tools->setMinimumWidth(330);
    _tools->setVisible(hasCorrections());
    _status = new QLabel;
    _status->setWordWrap(true);

    auto* row = new QHBoxLayout;
    row->addWidget(_list);
    row->addWidget(_preview, 1);
    row->addWidget(_tools);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row, 1);
    // Also creates the buttons updateControls() works on, so it has to come before the first
    // picture is loaded.
    layout->addWidget(buildButtons());
    layout->addWidget(_status);

    connect(_list, &QListWidget::currentRowChanged, this, [this](int index) { choose(index); });
    // The marks belong to the effects page, so changing pages has to set them anew.
    connect(_tools, &QTabWidget::currentChanged, this, [this] { showPicture(); });
    _tools->changed = [this](const MendpixRecipe& recipe, bool final, const void* control) {
        applyRecipe(recipe, final, control);
    };
    _tools->placingChanged
        = [this](MendpixTools::Placing placing) { _preview->setPlacing(placing, _tools->brushRadius()); };
    _preview->eyeMarked = [this](const QRect& area) { markEye(area); };
    _preview->dustBrushed = [this](const std::vector<QPoint>& spots, int radius) { brushDust(spots, radius); };
    _preview->bandPlaced = [this](int row) { placeBand(row); };
    _preview->subjectDrawn = [this](const QRect& area) { drawSubject(area); };
    _preview->centreSet = [this](const QPoint& centre) { setCentre(centre); };

    if (frame.width() > 0 && frame.height() > 0)
        setGeometry(frame);
    else
        resize(hasCorrections() ? 1180 : 760, hasCorrections() ? 720 : 420);
    // Runs choose() through the signal connected above, which loads the first picture; the
    // connections and widgets must be in place by now.
    if (!_names.isEmpty())
        _list->setCurrentRow(0);
    updateControls();
}

// Destroying the renderer joins its worker, so this waits for an engine call in progress. Results
// already posted are dropped by the renderer's guard on this window.
MendpixWindow::~MendpixWindow() = default;

QWidget* MendpixWindow::buildButtons()
{
    auto* bar = new QWidget;
    auto* buttons = new QHBoxLayout(bar);
    buttons->setContentsMargins(0, 0, 0, 0);
    auto* left = new QPushButton(text("IDS_MENDPIX_TURN_LEFT"));
    auto* right = new QPushButton(text("IDS_MENDPIX_TURN_RIGHT"));
    _beforeAfter = new QPushButton(text("IDS_MENDPIX_BEFORE_AFTER"));
    _undo = new QPushButton(text("IDS_MENDPIX_UNDO"));
    _redo = new QPushButton(text("IDS_MENDPIX_REDO"));
    _reset = new QPushButton(text("IDS_MENDPIX_RESET"));
    _save = new QPushButton(text("IDS_MENDPIX_SAVE"));
    _save->setObjectName(QStringLiteral("save"));
    auto* closeButton = new QPushButton(text("IDS_MENDPIX_CLOSE"));
    _beforeAfter->setVisible(hasCorrections());
    for (QPushButton* button : { left, right, _beforeAfter, _undo, _redo, _reset })
        buttons->addWidget(button);
    buttons->addStretch();
    buttons->addWidget(_save);
    buttons->addWidget(closeButton);

    connect(left, &QPushButton::clicked, this, [this] { turn(-1); });
    connect(right, &QPushButton::clicked, this, [this] { turn(1); });
    // Pressed and released instead of clicked: the original shows for as long as the button is
    // held.
    connect(_beforeAfter, &QPushButton::pressed, this, [this] { showOriginal(true); });
    connect(_beforeAfter, &QPushButton::released, this, [this] { showOriginal(false); });
    connect(_undo, &QPushButton::clicked, this, [this] { undo(); });
    connect(_redo, &QPushButton::clicked, this, [this] { redo(); });
    connect(_reset, &QPushButton::clicked, this, [this] { reset(); });
    connect(_save, &QPushButton::clicked, this, [this] { save(); });
    // Goes through closeEvent(), so unsaved changes are asked about here too.
    connect(closeButton, &QPushButton::clicked, this, &QWidget::close);
    return bar;
}

// Pictures

void MendpixWindow::choose(int row)
{
    if (row < 0 || row >= _names.size() || row == _current)
        return;
    // A false answer means either cancelled or saving first. In both cases the list goes back to
    // the current picture; a save that has already finished inside the call has loaded the new
    // one, and _current is then the new row.
    if (!mayDropChanges([this, row] { loadPicture(row); })) {
        const QSignalBlocker blocker(_list);
        _list->setCurrentRow(_current);
        return;
    }
    loadPicture(row);
}

void MendpixWindow::loadPicture(int row)
{
    _current = row;
    MXAPI_IMAGEINFO info {};
    MXAPI_BMPINFOHEADER* header = nullptr;
    void* pixels = nullptr;
    const std::uint32_t index = std::uint32_t(row + 1);
    _original = QImage();
    // The host's bitmap is released right after the conversion, so nothing further down may read
    // `pixels`.
    if (_functions.GetImage(index, &info, &header, &pixels) == kMXResultOK && header) {
        _original = imageFromBitmap(*header, pixels);
        _functions.ReleaseImage(index);
    }
    _status->setText(_original.isNull() ? text("IDS_MENDPIX_CANNOT_SHOW") : QString());
    // Differs when this runs after a save, since choose() had put the list back; blocked so that
    // it does not start another choice.
    if (_list->currentRow() != row) {
        const QSignalBlocker blocker(_list);
        _list->setCurrentRow(row);
    }
    _turned = QImage();
    // No real turn is -1, so setState() makes the turned picture and hands it to the renderer even
    // when the turn is 0 again.
    _turnedBy = -1;
    // A new picture starts with an empty history and nothing unsaved; undo does not reach back
    // into the picture before.
    _history.start(MendpixState {});
    setState(_history.current());
}

// Makes the window follow a state of the history. It records nothing itself, so undo and redo can
// use it as well.
void MendpixWindow::setState(const MendpixState& state)
{
    // Ends the run of moves on one slider: its next move becomes a new step instead of rewriting
    // the one shown now.
    _lastControl = nullptr;
    if (state.quarterTurns != _turnedBy) {
        _turnedBy = state.quarterTurns;
        // Turned from the original each time, not from the last turned picture; the conversion is
        // there because transformed() may return another format.
        _turned = _original.isNull() || state.quarterTurns == 0
            ? _original
            : _original.transformed(QTransform().rotate(90.0 * state.quarterTurns))
                  .convertToFormat(_original.format());
        // What is shown when there is no corrected preview: 4000 x 3000 becomes 1280 x 960, a
        // picture within 1280 stays as it is.
        _turnedSmall = _turned.width() > kPreviewLongSide || _turned.height() > kPreviewLongSide
            ? _turned.scaled(kPreviewLongSide, kPreviewLongSide, Qt::KeepAspectRatio, Qt::SmoothTransformation)
            : _turned;
        // The old preview was made for another turn or picture and would no longer fit.
        _previewImage = QImage();
        _shownRecipe = MendpixRecipe {};
        // Has to come before requestPreview() below: setPicture() drops a preview request that has
        // not started, so the other order would lose the new one.
        if (_renderer)
            _renderer->setPicture(_turned);
    }
    _recipe = state.recipe;
    _tools->show(_recipe);
    requestPreview(_recipe);
    showPicture();
    updateControls();
}

// A state equal to the current one adds no step, but the window is still brought in line with it.
void MendpixWindow::commit(const MendpixState& state)
{
    _history.push(state);
    setState(_history.current());
}

void MendpixWindow::turn(int quarterTurns)
{
    if (_turned.isNull())
        return;
    // The size is that of the picture before this turn, because the recipe's positions are in its
    // pixels.
    commit(turned(_history.current(), quarterTurns, _turned.size()));
}

void MendpixWindow::undo()
{
    _history.undo();
    setState(_history.current());
}

void MendpixWindow::redo()
{
    _history.redo();
    setState(_history.current());
}

void MendpixWindow::reset()
{
    // Reset is a step like others, so undo brings the corrections back; it takes back the turns
    // too.
    commit(MendpixState {});
}

// Corrections

void MendpixWindow::applyRecipe(const MendpixRecipe& recipe, bool final, const void* control)
{
    // Does not go through setState(): the turn stays the same, and _lastControl must survive from
    // one move to the next.
    if (!_renderer || _turned.isNull())
        return;
    // Copied before anything else: `recipe` may refer to the tools' own recipe, which show() below
    // overwrites.
    _recipe = withDefaults(recipe);
    // The controls always show the whole recipe, places on the picture too:
    // their next move starts from it.
    if (!(_tools->recipe() == _recipe))
        _tools->show(_recipe);
    // Moves during a drag change the preview but leave the history alone until the final report.
    if (final) {
        MendpixState state = _history.current();
        state.recipe = _recipe;
        // Moves of one slider in a row make one step: contrast set to 10 and then to 25 leaves a
        // single step with 25. Other controls pass null and get a step each time.
        if (control && control == _lastControl)
            _history.replaceCurrent(state);
        else
            _history.push(state);
        _lastControl = control;
    }
    requestPreview(_recipe);
    showPicture();
    updateControls();
}

// Compares with _recipe, the recipe before this change, to see an effect being switched on; the
// caller must not assign _recipe earlier.
MendpixRecipe MendpixWindow::withDefaults(MendpixRecipe recipe) const
{
    // An effect switched on gets its focus where a photo's subject usually is.
    const QSize size = _turned.size();
    // Row 0 counts as "not placed" at the moment of switching on and becomes the middle, 400 of
    // 800 rows. A band put on row 0 later stays there.
    if (recipe.miniature != 0 && _recipe.miniature == 0 && recipe.miniatureRow == 0)
        recipe.miniatureRow = size.height() / 2;
    // Filled in whenever the blur is on without a subject: in 1000 x 800 the edges are 200, 80,
    // 800 and 720.
    if (recipe.backgroundBlur != 0 && recipe.subject == MendpixRect {})
        recipe.subject = { size.width() / 5, size.height() / 10, size.width() * 4 / 5, size.height() * 9 / 10 };
    if (recipe.fishEye != 0 && _recipe.fishEye == 0 && recipe.fishEyeX == 0 && recipe.fishEyeY == 0) {
        recipe.fishEyeX = size.width() / 2;
        recipe.fishEyeY = size.height() / 2;
    }
    return recipe;
}

void MendpixWindow::markEye(const QRect& area)
{
    QRect eye = area.normalized();
    // Under 2 pixels either way is a click; anything larger is taken as drawn.
    if (eye.width() < 2 || eye.height() < 2) {
        // A click: an eye of a portrait's usual size around the point.
        const int side = std::max(8, std::min(_turned.width(), _turned.height()) * 3 / 100);
        // In 4000 x 3000 the side is 90, starting 45 pixels left of and above the click; in very
        // small pictures it is at least 8.
        eye = QRect(area.topLeft() - QPoint(side / 2, side / 2), QSize(side, side));
    }
    eye = clampedInto(eye, _turned.size());
    if (eye.width() < 2 || eye.height() < 2)
        return;
    MendpixRecipe recipe = _recipe;
    // The recipe's right and bottom edges lie just past the area, while QRect::right() is the last
    // column inside; hence left plus width. The level is stored with the eye, so moving the slider
    // later does not change it.
    recipe.eyes.push_back({ { eye.left(), eye.top(), eye.left() + eye.width(), eye.top() + eye.height() },
        _tools->eyeLevel() });
    applyRecipe(recipe, true);
}

void MendpixWindow::brushDust(const std::vector<QPoint>& spots, int radius)
{
    // The engine fills circles that lie inside the picture, at most a
    // sixteenth of its shorter side wide.
    const int limit = std::min(_turned.width(), _turned.height()) / 16;
    // With a shorter side of 1200 the largest radius is 75. Under 16 pixels the limit comes to 0,
    // and the inner max keeps the clamp's bounds in order.
    radius = std::clamp(radius, 1, std::max(1, limit));
    // A picture no larger than the circle has no place for it, and the clamps below would get
    // crossed bounds.
    if (spots.empty() || _turned.width() <= 2 * radius || _turned.height() <= 2 * radius)
        return;
    MendpixRecipe recipe = _recipe;
    // A spot near the edge moves inwards: with radius 20 in a width of 1000, x = 5 becomes 20. The
    // spots of one call make one undo step.
    for (const QPoint& spot : spots)
        recipe.dust.push_back({ std::clamp(spot.x(), radius, _turned.width() - radius),
            std::clamp(spot.y(), radius, _turned.height() - radius), radius });
    applyRecipe(recipe, true);
}

void MendpixWindow::placeBand(int row)
{
    MendpixRecipe recipe = _recipe;
    // The inner max keeps the bounds valid without a picture, whose height is 0; applyRecipe()
    // then ignores the change.
    recipe.miniatureRow = std::clamp(row, 0, std::max(0, _turned.height() - 1));
    applyRecipe(recipe, true);
}

void MendpixWindow::drawSubject(const QRect& area)
{
    const QRect subject = clampedInto(area, _turned.size());
    // A mere click or an area off the picture keeps the subject drawn before.
    if (subject.width() < 2 || subject.height() < 2)
        return;
    MendpixRecipe recipe = _recipe;
    recipe.subject = { subject.left(), subject.top(), subject.left() + subject.width(), subject.top() + subject.height() };
    applyRecipe(recipe, true);
}

void MendpixWindow::setCentre(const QPoint& centre)
{
    MendpixRecipe recipe = _recipe;
    recipe.fishEyeX = std::clamp(centre.x(), 0, std::max(0, _turned.width() - 1));
    recipe.fishEyeY = std::clamp(centre.y(), 0, std::max(0, _turned.height() - 1));
    applyRecipe(recipe, true);
}

void MendpixWindow::requestPreview(const MendpixRecipe& recipe)
{
    // The renderer's serials start at 1, so 0 matches no result and a preview still under way is
    // dropped on arrival.
    if (!_renderer || _turned.isNull() || !asksTheEngine(recipe)) {
        // The picture as it is: nothing to wait for.
        _wantedPreview = 0;
        return;
    }
    // Kept beside the serial: previewArrived() needs it to tell what was shown or refused.
    _wantedRecipe = recipe;
    _wantedPreview = _renderer->requestPreview(recipe);
}

void MendpixWindow::previewArrived(const MendpixRenderer::Result& result)
{
    // A preview that a newer change superseded is dropped.
    if (result.serial != _wantedPreview)
        return;
    _wantedPreview = 0;
    if (result.result != kMendpixDone) {
        // Reported before setState(), which leaves the status line alone, so the reason stays
        // readable.
        report(refusalText(result.result));
        // The picture stays as it was: the refused step goes.
        if (_history.current().recipe == _wantedRecipe)
            _history.discardCurrent();
        // Back to the last accepted step, whose preview is requested anew. If that is refused too,
        // it goes the same way, at the latest until the start state, whose recipe asks for
        // nothing.
        setState(_history.current());
        return;
    }
    // Image, serial and recipe are replaced together: whether the image is shown depends on the
    // recipe it was made with, not on the one being edited.
    _previewImage = result.image;
    _previewSerial = result.serial;
    _shownRecipe = _wantedRecipe;
    // The count is -1 when the recipe has no face tool, so no message appears then. The notice is
    // cleared only if it is still the one on display.
    if (result.faces == 0)
        report(text("IDS_MENDPIX_NO_FACE"));
    else if (_status->text() == text("IDS_MENDPIX_NO_FACE"))
        report(QString());
    showPicture();
    updateControls();
    // On screen now: a repaint left to the next pass of the event loop waits
    // behind whatever else is queued.
    _preview->repaint();
}

void MendpixWindow::showOriginal(bool original)
{
    _showingOriginal = original;
    showPicture();
}

const QImage& MendpixWindow::shownImage() const
{
    if (!_showingOriginal && !_previewImage.isNull() && asksTheEngine(_shownRecipe))
        return _previewImage;
    return _turned;
}

void MendpixWindow::showPicture()
{
    const bool corrected = !_showingOriginal && !_previewImage.isNull() && asksTheEngine(_shownRecipe);
    // The image may be smaller than the picture, so the full size goes with it: marks and places
    // are in pixels of the turned picture.
    _preview->setPicture(corrected ? _previewImage : _turnedSmall, _turned.size(), corrected ? _previewSerial : 0);
    MendpixPreview::Marks marks;
    // isHidden() instead of isVisible(), which is false for every child until the window itself is
    // on screen.
    if (!_showingOriginal && !_tools->isHidden() && _tools->currentIndex() == MendpixTools::EffectsPage) {
        if (_recipe.miniature != 0) {
            marks.bandRow = _recipe.miniatureRow;
            // Half of the share, as the mark extends both ways from its row: level 1 in a height
            // of 1000 gives 96.
            marks.bandHalfHeight = int(_turned.height() * kBandShare[std::clamp(_recipe.miniature, 1, 3) - 1] / 2);
        }
        if (_recipe.backgroundBlur != 0) {
            const MendpixRect& s = _recipe.subject;
            // The recipe's right and bottom lie just past the area, while a QRect made from two
            // points includes both; hence the 1 taken off.
            marks.subject = QRect(QPoint(s.left, s.top), QPoint(s.right - 1, s.bottom - 1));
        }
        if (_recipe.fishEye != 0)
            marks.centre = QPoint(_recipe.fishEyeX, _recipe.fishEyeY);
    }
    _preview->setMarks(marks);
}

void MendpixWindow::updateControls()
{
    // Readable without this class, for tools that drive the window.
    setProperty("working", working());
    const bool picture = !_turned.isNull();
    _tools->setEnabled(picture);
    _undo->setEnabled(_history.canUndo());
    _redo->setEnabled(_history.canRedo());
    // A turn alone counts as well, since reset takes it back.
    _reset->setEnabled(!(_history.current() == MendpixState {}));
    _save->setEnabled(picture && !_saving);
}

// Saving

void MendpixWindow::save()
{
    if (_saving)
        return;
    if (_current < 0 || _turned.isNull()) {
        _lastSaveResult = kMXResultFailed;
        return;
    }
    _lastSaveResult.reset();
    // Held apart from the history, which may move on while the engine works; handOver() marks this
    // state as saved, not a later one.
    _savingState = _history.current();
    // The engine's answer comes later, in wholeArrived(). Otherwise the turned picture is handed
    // over within this call.
    if (_renderer && asksTheEngine(_savingState.recipe)) {
        _saving = true;
        report(text("IDS_MENDPIX_SAVING"));
        _wholeSerial = _renderer->requestWhole(_savingState.recipe);
        updateControls();
        return;
    }
    handOver(_turned, false);
}

void MendpixWindow::wholeArrived(const MendpixRenderer::Result& result)
{
    if (result.serial != _wholeSerial)
        return;
    _saving = false;
    // The waiting step is dropped with the save: closing or changing pictures now would lose the
    // changes.
    if (result.result != kMendpixDone) {
        _lastSaveResult = kMXResultFailed;
        _afterSave = nullptr;
        report(refusalText(result.result));
        updateControls();
        return;
    }
    handOver(result.image, _savingState.recipe.autoFix);
    updateControls();
}

void MendpixWindow::handOver(const QImage& image, bool autoCorrected)
{
    QString message;
    // Gets the host's number for the picture, which counts from 1.
    const std::int32_t result = handOverPicture(_functions, _current + 1, _paths.value(_current), image, autoCorrected, &message);
    _lastSaveResult = result;
    if (result != kMXResultOK) {
        // The changes stay, to be saved elsewhere or again.
        _afterSave = nullptr;
        report(message);
        return;
    }
    // Marked before the waiting step runs: a close would otherwise find unsaved changes and ask
    // again.
    _history.markSaved(_savingState);
    report(LocalizedString(QStringLiteral("IDS_MENDPIX_SAVED")).arg(QFileInfo(_paths.value(_current)).fileName()));
    // Emptied before the call, so that the step runs once and may set a new one.
    if (auto then = std::exchange(_afterSave, nullptr))
        then();
}

// True lets the caller go on at once. False means it must stop: the user cancelled, or chose to
// save, and `then` runs after a successful save.
bool MendpixWindow::mayDropChanges(const std::function<void()>& then)
{
    if (!_history.unsaved() || _current < 0)
        return true;
    AlertRequest request;
    request.messageKey = QStringLiteral("IDS_MENDPIX_MSG_2");
    request.messageText
        = LocalizedString(QStringLiteral("IDS_MENDPIX_MSG_2")).arg(QFileInfo(_paths.value(_current)).fileName());
    request.informativeText = LocalizedString(QStringLiteral("IDS_MENDPIX_MSG_3"));
    request.alertType = 2;
    request.buttons = { text("IDS_MENDPIX_SAVE"), text("IDS_MENDPIX_DONT_SAVE"), text("IDS_MENDPIX_CANCEL") };
    request.parent = this;
    // The cases are positions in request.buttons: save, don't save; cancel and any other answer
    // keep the changes.
    switch (AlertService::shared().runAlert(request)) {
    case 0:
        // Set before save(), which may finish within the call when the engine is not needed.
        _afterSave = then;
        _savingState = _history.current();
        save();
        return false;
    case 1:
        return true;
    default:
        return false;
    }
}

void MendpixWindow::report(const QString& message)
{
    _status->setText(message);
}

QString MendpixWindow::statusText() const
{
    return _status->text();
}

// Window events

void MendpixWindow::keyPressEvent(QKeyEvent* event)
{
    // A held key repeats as pairs of release and press; without the auto-repeat check the picture
    // would flicker between original and corrected.
    if (event->key() == Qt::Key_B && !event->isAutoRepeat() && hasCorrections()) {
        showOriginal(true);
        return;
    }
    QWidget::keyPressEvent(event);
}

void MendpixWindow::keyReleaseEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_B && !event->isAutoRepeat() && hasCorrections()) {
        showOriginal(false);
        return;
    }
    QWidget::keyReleaseEvent(event);
}

void MendpixWindow::closeEvent(QCloseEvent* event)
{
    // Makes sure the host is told of the end once, even if another close event follows.
    if (!_ended) {
        // A close asked while closing does nothing: the window closes again
        // once the save is done.
        const auto closeLater = [this] { QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection); };
        // During a save no question is asked; the close simply waits for it. It is queued because
        // a save without the engine ends inside this very event.
        if (_saving || !mayDropChanges(closeLater)) {
            if (_saving)
                _afterSave = closeLater;
            event->ignore();
            return;
        }
        _ended = true;
        // The same measure the constructor passes to setGeometry(), so the window does not drift
        // by its title bar from one session to the next.
        const QRect frame = geometry();
        const std::int32_t rectangle[4] { frame.x(), frame.y(), frame.width(), frame.height() };
        _functions.SaveWindowPos(rectangle);
        _functions.ImageProcess_End();
    }
    QWidget::closeEvent(event);
}
