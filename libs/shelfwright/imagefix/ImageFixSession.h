#pragma once

// The engine behind the image-fix window: one picture on its own handle,
// previewed on the engine's reduced working image and corrected whole on a
// fresh handle, so a saved picture is exactly what the engine makes of the
// recipe at full size.

#include "CIB.h"
#include "CIBParam.h"
#include "MendpixCorrections.h"

#include <vector>

class CIBParamPrv;

class ImageFixSession final : public MendpixCorrectionSession {
public:
    // The preview's short side for a picture of width x height shown at
    // most `longSide` long; 0 keeps the picture's own size.
    static int previewShortSide(int width, int height, int longSide);

    // Null with `result` set when the engine refuses the picture.
    static std::unique_ptr<ImageFixSession> open(const MendpixPixels& picture, int longSide, std::int32_t& result);

    std::int32_t previewWidth() const override;
    std::int32_t previewHeight() const override;
    std::int32_t preview(const MendpixRecipe& recipe, const MendpixPixels& out) override;
    std::int32_t correct(const MendpixRecipe& recipe, const MendpixPixels& in, const MendpixPixels& out) override;
    std::int32_t faceCount() override;

private:
    ImageFixSession(int width, int height) : width(width), height(height) { }

    int width;
    int height;
    CIBParam param;
    CIB engine;
    std::vector<std::uint8_t> packed;
};

// The recipe as the engine's jobs on a handle of a width x height picture,
// entered as pending jobs of the next run, with the subject mask of the
// background blur made for a run on a workWidth x workHeight picture (the
// picture itself, or its preview). The handle's own jobs go first.
void enterImageFixRecipe(
    CIBParamPrv& prv, const MendpixRecipe& recipe, int width, int height, int workWidth, int workHeight);

// The result code of the window's contract for an engine result.
std::int32_t imageFixResultOf(int engineResult);
