#pragma once

#include "CIBQuadrangle.h"
#include "libKVD.h"

#include <cstdint>

class CIBImagesDIB8_0;

// Face scores of the library: the detector's 0..255 score mapped to 0..1000
// and scaled so that a detector score of 155 gives this threshold.
inline constexpr std::int32_t FID_FaceDetectScoreTh = 30;
// The score a face needs to stay in the list a sensing run keeps.
inline constexpr std::int32_t GLM_FaceDetectScoreTh = 30;

struct KVDDetectCommand {
    const char* name;
    std::int32_t mode;
};
// The detector's search modes by name: "normalMode" 0, "speedMode" 1,
// "fullSpeedMode" 2.
extern const KVDDetectCommand KVD_detectCommand[3];

// The adapter over the face detector. Its state is one option record, the
// detector's defaults until setKVDOption. The detector is not re-entrant:
// every call into it holds one process-wide lock, so adapters on different
// threads may run at once.
class CIBFaceDetectFaceAttribute {
public:
    CIBFaceDetectFaceAttribute();

    // Options for this image and the named mode; an unknown name prints
    // "faceMode_error", answers false and changes nothing. An image without
    // pixels or sides answers false too.
    bool setKVDOption(CIBImagesDIB8_0* image, const char* modeName);
    // Appends the detected faces, best first, with scores on the library's
    // scale; faces already in out stay. A detector failure appends nothing
    // and raises nothing; other library failures pass on, foreign ones
    // become kind 11.
    void KVD_detectFace(CIBImagesDIB8_0* image, CIBFaceAttributeArray* out);

    const FD_OPTION& option() const { return options; }

private:
    FD_OPTION options;
};

CIBPoint PALFDCalcCenterPoint(const FD_POS (&group)[4]);
CIBPoint PALFDCalcFaceCenter(const FD_FACEINFO& face);
// True when a goes before b: higher score, then larger eye distance, then
// smaller centre x, then smaller centre y.
bool PALFaceAttributeComp(const CIBFaceAttribute& a, const CIBFaceAttribute& b);
int PALFDCalcMinAddMax(int a, int b, int c, int d);
bool PALFDCheckFaceDetectResult(const FD_DETECTRESULT* result, int w, int h);
bool PALFDCheckFaceDetectResultPerFace(const FD_FACEINFO* face, int w, int h);

// The detector score 0..255 on the 0..1000 scale, then on the library's
// scale of FID_FaceDetectScoreTh.
std::int32_t IBFaceScoreFromDetector(std::int32_t detectorScore);
std::int32_t IBFaceScoreToLibraryScale(std::int32_t score1000);
