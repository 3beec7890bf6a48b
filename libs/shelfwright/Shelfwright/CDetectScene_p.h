#pragma once

// The scene detector: one per process, made by IDXInitialize after the index
// database and destroyed by IDXUninitialize. It holds the detection
// parameter file (read whole; only its header is checked here, the rest is
// the document-type recogniser's) and its own critical region, which a
// detection holds from start to end.
//
// The parameter file is Tessaro.app/share/Tessaro/pluvparam.dat, found from
// the library's own folder. Damaged input: a file without the "VXIPPDEF"
// magic, or whose header gives a total size below 16 bytes or above 64 MiB,
// is refused; never more than the total size is read, and a file shorter
// than it leaves the missing tail as zero bytes.

#include "PortingLayer_p.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class CDetectScene {
public:
    static constexpr std::uint64_t kMinParameterBytes = 16;
    static constexpr std::uint64_t kMaxParameterBytes = 64ull * 1024 * 1024;

    CDetectScene();
    ~CDetectScene();
    CDetectScene(const CDetectScene&) = delete;
    CDetectScene& operator=(const CDetectScene&) = delete;

    // Loads the parameter file: 0, or 16 when there is no usable one.
    std::int32_t Initialize();
    void Uninitialize();

    // The parameter data of `path` (nullptr, size 0 when refused).
    static std::unique_ptr<std::uint8_t[]> OpenParamFile(const std::string& path, std::uint64_t* size);
    // The bundled parameter file's path.
    static std::string ParameterFilePath();
    // Test programs name their own file (nullopt: the bundled one again).
    static void setParameterFileForTest(std::optional<std::string> path);

    CriticalRegionID* Region() { return &region; }
    std::uint64_t ParameterSize() const { return parameterSize; }
    const std::uint8_t* ParameterData() const { return parameterData.get(); }

private:
    std::uint64_t parameterSize = 0;
    std::unique_ptr<std::uint8_t[]> parameterData;
    CriticalRegionID region = nullptr;
};
