#pragma once

// The image-fix window: lists the run's pictures, shows the chosen one, turns
// it and, with the application's correction engine registered, corrects it
// with the engine's tools on a screen-sized preview made on a worker thread.
// Every change is a step of the session (undo, redo, reset); the original
// shows while Before/After (or the B key) is held. Save corrects the whole
// picture and hands it to the application, which writes it beside its source
// under its base name; closing with unsaved changes asks. Closing reports the
// window's frame and ends the run. Main thread only.

#include "MendpixAPI.h"
#include "MendpixRenderer.h"
#include "MendpixState.h"

#include <QImage>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class MendpixPreview;
class MendpixTools;
class QLabel;
class QListWidget;
class QPushButton;

class MendpixWindow : public QWidget {
public:
    MendpixWindow(const MXAPI_FUNCLIST& functions, const QRect& frame);
    ~MendpixWindow() override;

    // The run's pictures as the window listed them.
    QStringList names() const { return _names; }
    // Shows the picture at `row`, after asking about unsaved changes.
    void choose(int row);
    void turn(int quarterTurns);
    // The controls' recipe; `final` makes it a step of the session, and the
    // consecutive moves of one slider (`control`) one step.
    void applyRecipe(const MendpixRecipe& recipe, bool final, const void* control = nullptr);
    // Placing on the picture, in the pixels of the whole turned picture. An
    // empty area marks the eye around its point.
    void markEye(const QRect& area);
    void brushDust(const std::vector<QPoint>& spots, int radius);
    void placeBand(int row);
    void drawSubject(const QRect& area);
    void setCentre(const QPoint& centre);
    void undo();
    void redo();
    void reset();
    void showOriginal(bool original);
    // Saves the picture as it is now; the callback's result arrives later.
    void save();

    bool hasCorrections() const { return _renderer != nullptr; }
    // A preview or a save has not come back yet (also the property "working").
    bool working() const { return _wantedPreview != 0 || _saving; }
    const MendpixState& state() const { return _history.current(); }
    bool unsaved() const { return _history.unsaved(); }
    // The picture as shown: the engine's preview, or the whole turned picture.
    const QImage& shownImage() const;
    QSize pictureSize() const { return _turned.size(); }
    std::optional<std::int32_t> lastSaveResult() const { return _lastSaveResult; }
    QString statusText() const;
    MendpixTools* tools() const { return _tools; }
    MendpixPreview* preview() const { return _preview; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    QWidget* buildButtons();
    void loadPicture(int row);
    void setState(const MendpixState& state);
    void commit(const MendpixState& state);
    void requestPreview(const MendpixRecipe& recipe);
    void previewArrived(const MendpixRenderer::Result& result);
    void wholeArrived(const MendpixRenderer::Result& result);
    void handOver(const QImage& image, bool autoCorrected);
    void showPicture();
    void updateControls();
    MendpixRecipe withDefaults(MendpixRecipe recipe) const;
    // True when the change may go ahead now; Save runs `then` after a good save.
    bool mayDropChanges(const std::function<void()>& then);
    void report(const QString& text);

    MXAPI_FUNCLIST _functions;
    QStringList _names;
    QStringList _paths;
    int _current = -1;
    QImage _original;     // as handed out
    QImage _turned;       // turned as the state says
    QImage _turnedSmall;  // the same at the preview's size
    int _turnedBy = 0;
    MendpixHistory _history;
    MendpixRecipe _recipe;          // as the controls show it
    MendpixRecipe _shownRecipe;     // the recipe of the shown preview
    QImage _previewImage;
    std::uint64_t _previewSerial = 0;
    std::uint64_t _wantedPreview = 0;
    MendpixRecipe _wantedRecipe;
    bool _showingOriginal = false;
    const void* _lastControl = nullptr;   // the slider whose move made the current step
    bool _saving = false;
    std::uint64_t _wholeSerial = 0;
    MendpixState _savingState;
    std::function<void()> _afterSave;
    std::optional<std::int32_t> _lastSaveResult;
    bool _ended = false;
    std::unique_ptr<MendpixRenderer> _renderer;

    QListWidget* _list = nullptr;
    MendpixPreview* _preview = nullptr;
    MendpixTools* _tools = nullptr;
    QLabel* _status = nullptr;
    QPushButton* _beforeAfter = nullptr;
    QPushButton* _undo = nullptr;
    QPushButton* _redo = nullptr;
    QPushButton* _reset = nullptr;
    QPushButton* _save = nullptr;
};
