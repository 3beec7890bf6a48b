#include "MendpixState.h"

#include <algorithm>
#include <utility>

namespace {

// One quarter turn to the right of a picture `height` rows high: the left
// edge comes to the top. Edges, not pixels: a rectangle keeps its extent.
void turnRight(std::int32_t& x, std::int32_t& y, int height)
{
    const std::int32_t oldX = x;
    x = height - y;
    y = oldX;
}

void turnRectRight(MendpixRect& rect, int height)
{
    std::int32_t left = rect.left, top = rect.top, right = rect.right, bottom = rect.bottom;
    turnRight(left, top, height);
    turnRight(right, bottom, height);
    rect = { std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom) };
}

// A pixel's position: its centre turns, so pixel (0, 0) goes to (height - 1, 0).
void turnPixelRight(std::int32_t& x, std::int32_t& y, int height)
{
    turnRight(x, y, height - 1);
}

void turnRecipeRight(MendpixRecipe& recipe, QSize before)
{
    const int height = before.height();
    for (MendpixEye& eye : recipe.eyes)
        turnRectRight(eye.area, height);
    for (MendpixSpot& spot : recipe.dust)
        turnPixelRight(spot.x, spot.y, height);
    turnRectRight(recipe.subject, height);
    turnPixelRight(recipe.fishEyeX, recipe.fishEyeY, height);
    // The band stays across the picture, at the same share of its height.
    const int newHeight = before.width();
    if (height > 0)
        recipe.miniatureRow = std::clamp(int(qint64(recipe.miniatureRow) * newHeight / height), 0, newHeight - 1);
}

} // namespace

MendpixState turned(const MendpixState& state, int quarterTurns, QSize size)
{
    MendpixState result = state;
    const int right = ((quarterTurns % 4) + 4) % 4;
    QSize before = size;
    for (int i = 0; i < right; ++i) {
        turnRecipeRight(result.recipe, before);
        before.transpose();
    }
    result.quarterTurns = (state.quarterTurns + right) % 4;
    return result;
}

bool asksTheEngine(const MendpixRecipe& recipe)
{
    return !(recipe == MendpixRecipe {});
}

void MendpixHistory::start(const MendpixState& state)
{
    steps.assign(1, state);
    position = 0;
    saved = state;
}

void MendpixHistory::push(const MendpixState& state)
{
    if (state == current())
        return;
    steps.resize(position + 1);
    steps.push_back(state);
    position = steps.size() - 1;
}

void MendpixHistory::replaceCurrent(const MendpixState& state)
{
    if (position == 0) {
        push(state);
        return;
    }
    steps.resize(position + 1);
    steps[position] = state;
    if (steps[position] == steps[position - 1])
        discardCurrent();
}

void MendpixHistory::undo()
{
    if (canUndo())
        --position;
}

void MendpixHistory::redo()
{
    if (canRedo())
        ++position;
}

void MendpixHistory::discardCurrent()
{
    if (position == 0)
        return;
    steps.erase(steps.begin() + std::ptrdiff_t(position));
    --position;
}
