// The window's recipe as the engine's job entries.

#include "ImageFixSession.h"

#include "CIBJobManager.h"
#include "CIBParamPrv.h"

#include <algorithm>
#include <initializer_list>

namespace {

CIBParamJobInfo job(int kind, int level, std::initializer_list<int> words = {})
{
    CIBParamJobInfo info;
    info.kind = kind;
    info.level = level;
    std::copy(words.begin(), words.end(), info.data);
    return info;
}

void addLevel(std::vector<CIBParamJobInfo>& jobs, int kind, int level)
{
    if (level != 0)
        jobs.push_back(job(kind, level));
}

void addRetouch(std::vector<CIBParamJobInfo>& jobs, const MendpixRecipe& recipe)
{
    addLevel(jobs, kJobAutoRedEye, recipe.autoRedEye);
    for (const MendpixEye& eye : recipe.eyes) {
        CIBParamJobInfo info = job(kJobManualRedEye, eye.level);
        info.position.corners[0] = { eye.area.left, eye.area.top };
        info.position.corners[3] = { eye.area.right, eye.area.bottom };
        jobs.push_back(info);
    }
    addLevel(jobs, kJobAutoSmartSkin, recipe.skin);
    addLevel(jobs, kJobAutoFaceSharpness, recipe.faceSharpness);
    // A dust circle keeps its radius as its level.
    for (const MendpixSpot& spot : recipe.dust) {
        CIBParamJobInfo info = job(kJobRemoveDust, spot.radius);
        info.position.corners[0] = { spot.x, spot.y };
        jobs.push_back(info);
    }
}

void addAdjust(std::vector<CIBParamJobInfo>& jobs, const MendpixRecipe& recipe)
{
    addLevel(jobs, kJobBrightness, recipe.brightness);
    addLevel(jobs, kJobContrast, recipe.contrast);
    // Levels are the fine tune's points of all channels; the per-channel
    // points keep their neutral 0, 128, 255.
    if (recipe.black != 0 || recipe.mid != 128 || recipe.white != 255) {
        jobs.push_back(job(kJobRGBFineTune, 0,
            { 0, 0, 0, 0, 0, 0, 0, 0, 255, 255, 255, recipe.white, 128, 128, 128, recipe.mid, 0, 0, 0, recipe.black, 0,
                0, 0 }));
    }
    addLevel(jobs, kJobSharpness, recipe.sharpness);
    addLevel(jobs, kJobShadeOff, recipe.shadeOff);
    addLevel(jobs, kJobRemoveGroundwork, recipe.paper);
    if (recipe.cyan != 0 || recipe.magenta != 0 || recipe.yellow != 0 || recipe.density != 0)
        jobs.push_back(
            job(kJobCMYD, 0, { recipe.cyan, recipe.magenta, recipe.yellow, recipe.density, recipe.colourMethod }));
    if (recipe.tone == MendpixTone::Mono)
        jobs.push_back(job(kJobMonochrome, 0));
    else if (recipe.tone == MendpixTone::Sepia)
        jobs.push_back(job(kJobSepia, 0));
}

void addEffects(std::vector<CIBParamJobInfo>& jobs, const MendpixRecipe& recipe)
{
    if (recipe.miniature != 0)
        jobs.push_back(job(kJobMiniature, recipe.miniature, { recipe.miniatureRow, 0 }));
    addLevel(jobs, kJobSoftFocus, recipe.softFocus);
    addLevel(jobs, kJobBackgroundBlur, recipe.backgroundBlur);
    addLevel(jobs, kJobPinhole, recipe.pinhole);
    if (recipe.fishEye != 0)
        jobs.push_back(job(kJobFishEye, recipe.fishEye, { recipe.fishEyeX, recipe.fishEyeY }));
}

// At most kMaxNewJobs entries wait for a run. A longer list goes into the
// histories batch by batch; its kinds are then marked as new again and the
// done flags are put back, so the run treats every entry as pending.
void enterAll(CIBJobManager& manager, const std::vector<CIBParamJobInfo>& jobs)
{
    if (int(jobs.size()) <= CIBJobManager::kMaxNewJobs) {
        for (const CIBParamJobInfo& info : jobs)
            manager.setNewJobList(info);
        return;
    }
    const CIBProcessFlag done = *manager.getJobFlg();
    for (const CIBParamJobInfo& info : jobs) {
        if (manager.getNewJobCount() == CIBJobManager::kMaxNewJobs)
            manager.reflectNewJobInfo();
        manager.setNewJobList(info);
    }
    manager.reflectNewJobInfo();
    *manager.getJobFlg() = done;
    for (const CIBParamJobInfo& info : jobs)
        manager.getNewJobFlg()->setUpFlg(info.kind);
}

// The background blur's subject: 255 inside the ellipse of `subject` (in
// the pixels of the width x height picture), at a quarter of the size of the
// picture the run works on (the effect reads its mask proportionally).
void makeSubjectMask(CIBImageY8& mask, const MendpixRect& subject, int width, int height, int workWidth, int workHeight)
{
    const int maskWidth = (workWidth + 3) / 4, maskHeight = (workHeight + 3) / 4;
    mask.Create(maskWidth, maskHeight);
    const double cx = (subject.left + subject.right) / 2.0, cy = (subject.top + subject.bottom) / 2.0;
    const double rx = std::max(1.0, (subject.right - subject.left) / 2.0);
    const double ry = std::max(1.0, (subject.bottom - subject.top) / 2.0);
    for (int y = 0; y < maskHeight; ++y) {
        std::uint8_t* row = static_cast<std::uint8_t*>(mask.GetImagePtr()) + std::size_t(y) * mask.GetStride();
        const double dy = ((y + 0.5) * height / maskHeight - cy) / ry;
        for (int x = 0; x < maskWidth; ++x) {
            const double dx = ((x + 0.5) * width / maskWidth - cx) / rx;
            row[x] = dx * dx + dy * dy <= 1.0 ? 255 : 0;
        }
    }
}

} // namespace

void enterImageFixRecipe(
    CIBParamPrv& prv, const MendpixRecipe& recipe, int width, int height, int workWidth, int workHeight)
{
    std::vector<CIBParamJobInfo> jobs;
    if (recipe.autoFix) {
        // Words: red-eye within the fix (only for a flash the Exif reports,
        // which the window does not hand over), Exif, camera-processed
        // pictures skipped, scene, no dynamic-range correction.
        jobs.push_back(job(kJobAutoMendpix, 0, { 0, 0, 0, recipe.autoFixScene, recipe.dynamicRange ? 0 : 1 }));
    }
    addLevel(jobs, kJobAutoBackLight, recipe.backlight);
    addLevel(jobs, kJobNoiseReduction, recipe.noiseReduction);
    addRetouch(jobs, recipe);
    addAdjust(jobs, recipe);
    addEffects(jobs, recipe);
    enterAll(prv.jobManager, jobs);
    if (recipe.backgroundBlur != 0)
        makeSubjectMask(prv.blurGrey, recipe.subject, width, height, workWidth, workHeight);
    else
        prv.blurGrey.Delete();
}
