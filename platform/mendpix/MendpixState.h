#pragma once

// What the user has made of one picture in the image-fix window: its quarter
// turns and the engine's recipe, whose positions are in the pixels of the
// turned picture; and the steps of the session, for undo and redo.

#include "MendpixCorrections.h"

#include <QSize>

#include <vector>

struct MendpixState {
    int quarterTurns = 0;   // to the right, 0..3
    MendpixRecipe recipe;
    bool operator==(const MendpixState&) const = default;
};

// `state`, whose picture is `size` large, turned by `quarterTurns` (to the
// right when positive): its positions follow the picture, the miniature's
// band keeps its share of the picture's height.
MendpixState turned(const MendpixState& state, int quarterTurns, QSize size);

// True when the recipe asks the engine for anything.
bool asksTheEngine(const MendpixRecipe& recipe);

class MendpixHistory {
public:
    // A new session starting at `state`.
    void start(const MendpixState& state);
    const MendpixState& current() const { return steps[position]; }
    // A new step; the steps that were undone go.
    void push(const MendpixState& state);
    // The current step becomes `state` (a control moved again); a step that
    // comes back to the one before it goes.
    void replaceCurrent(const MendpixState& state);
    bool canUndo() const { return position > 0; }
    bool canRedo() const { return position + 1 < steps.size(); }
    void undo();
    void redo();
    // Drops the current step (the engine refused it); the one before becomes current.
    void discardCurrent();
    // `state` is what was saved last (the session's start until a save).
    void markSaved(const MendpixState& state) { saved = state; }
    bool unsaved() const { return !(current() == saved); }

private:
    std::vector<MendpixState> steps { MendpixState {} };
    std::size_t position = 0;
    MendpixState saved;
};
