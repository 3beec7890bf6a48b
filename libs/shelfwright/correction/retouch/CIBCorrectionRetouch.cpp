/*
 * Routes a stage call to the face or manual correction its routine code names and reports whether
 * it was handled. The call's general fields are repacked per routine: corners become a rectangle,
 * a face or a circle centre. Errors thrown by the corrections pass through to the caller. Manual
 * face sharpness takes two calls on one thread, a mask build and then an apply, joined by a
 * thread-local table.
 */
#include "CIBCorrectionRetouch.h"

namespace {

// A call made for one caller position carries it; the calls for all faces
// leave every corner at (-1, -1).
bool hasPosition(const CIBStageCall& call)
{
    for (const CIBPoint& corner : call.position.corners)
        if (corner.x != -1 || corner.y != -1)
            return true;
    return false;
}

// The table a manual face-sharpness call builds and the next call applies,
// on the same thread.
UsmTable& manualSharpnessTable()
{
    // The table outlives the call, one per thread, so a mask built on one thread cannot be applied
    // from another.
    thread_local UsmTable table;
    return table;
}

} // namespace

bool CIBRunRetouchRoutine(const CIBStageCall& call, CIBImageRAW8_8* source, CIBImageRAW8_8* target)
{
    switch (call.routine) {
    case CIBRoutine::ManualRedEye: {
        // Corners 0 and 3 serve as opposite corners of the rectangle.
        CIBRect rect{call.position.corners[0].x, call.position.corners[0].y, call.position.corners[3].x,
            call.position.corners[3].y};
        CIBRedEyeCorrectManual::CIB_ManualCorrectRedEyeRect(source, target, &rect, call.level);
        return true;
    }
    case CIBRoutine::SmartSkin: {
        if (call.faces) {
            CIBSmartSkin::SmartSkin(source, target, call.faces, call.level);
            return true;
        }
        if (!hasPosition(call))
            return false;
        CIBFacePosition face;
        // Writes the corners through the base class; anything else in the face stays as
        // constructed.
        static_cast<CIBQuadrangle&>(face) = call.position;
        CIBSmartSkin::SmartSkin(source, target, &face, call.level);
        return true;
    }
    case CIBRoutine::MakeUnSharpMask: {
        if (call.faces && call.table) {
            CIBFaceSharpness::CIBMakeUnSharpMask(source, call.faces, call.level, *call.table);
            return true;
        }
        if (!hasPosition(call))
            return false;
        CIBFaceSharpness::CIBMakeUnSharpMask(source, &call.position, static_cast<CIBUSMTARGET>(call.values[0]),
            call.level, manualSharpnessTable());
        return true;
    }
    case CIBRoutine::FaceSharpnessCorrect:
        // A first value of 1 selects the table that a positioned MakeUnSharpMask call built
        // earlier on this thread; otherwise the call must bring its own.
        if (call.values[0] == 1) {
            CIBFaceSharpness::CIBFaceSharpnessCorrect(source, target, &manualSharpnessTable());
            return true;
        }
        if (!call.table)
            return false;
        CIBFaceSharpness::CIBFaceSharpnessCorrect(source, target, call.table);
        return true;
    case CIBRoutine::DustEraser: {
        // For this routine the level is the circle's radius.
        CIBCircle circle{call.position.corners[0], call.level};
        CIBCorrectionImage::DustEraser(source, target, &circle);
        return true;
    }
    case CIBRoutine::ShadeOff:
        CIBAdjustImage::ShadeOff(source, target, call.level, nullptr, nullptr);
        return true;
    case CIBRoutine::Sharpness:
        CIBAdjustImage::Sharpness(source, target, call.level, nullptr, nullptr);
        return true;
    case CIBRoutine::ManualCMYD: {
        CIBManualCorrection correction;
        correction.ManualCMYDAdjust(source, target, call.values[0], call.values[1], call.values[2], call.values[3],
            call.values[4], call.values[5] != 0);
        return true;
    }
    case CIBRoutine::RemoveGroundwork:
        CIBAdjustImage::RemoveGroundwork(source, target, call.level);
        return true;
    default:
        return false;
    }
}
