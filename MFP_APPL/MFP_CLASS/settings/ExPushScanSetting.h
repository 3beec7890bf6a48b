#pragma once

// The scan and save settings a device sends with a push-scan event, decoded
// into the application's own codes. Made once, while the launch words are
// parsed, when the event carried its data block; the push-scan road reads it
// through getSharedObject() and lets each value it holds override the
// settings chosen for the event. Never made in any other launch.
//
// Main thread only. The shared object lives until the process ends.

#include <cstdint>
#include <memory>
#include <span>

class ExPushScanSetting {
public:
    // The bytes of the event's data block the decoding reads (5 to 18).
    static constexpr std::size_t kMinimumBytes = 19;

    // Decodes `eventBytes` into a new object and makes it the shared one.
    // nullptr, and the shared object unchanged, when fewer than 19 bytes are given.
    static ExPushScanSetting* initPushScanSetting(std::span<const std::uint8_t> eventBytes);
    // The shared object, or nullptr when no push-scan event was decoded.
    static ExPushScanSetting* getSharedObject();
    static void setSharedForTest(std::unique_ptr<ExPushScanSetting> setting);

    // Each setter takes one raw byte of the block (0-255).
    void setScanEvent(int value);
    void setSheetType(int value);
    void setColor(int value);
    void setScanType(int value);
    void setAutoDuplex(int value);
    void setScanSize(int value);
    void setSaveType(int value);
    void setScanResolution(int value);
    void setScanPrevent(int value);
    void setScanMoire(int value);
    void setScanSharpness(int value);
    void setADFFeeder(int value);
    void setADFBind(int value);
    void setADFReject(int value);

    // Refines a decoded film sheet type by the film type of the chosen
    // settings: 1 gives sheet type 3, 2 gives 4; other values change nothing.
    void setFilmType(int filmType);

    int getScanEvent() const { return mScanEvent; }
    int getSheetType() const { return mSheetType; }
    int getColor() const { return mColor; }
    int getScanType() const { return mDocument; }
    int getAutoDuplex() const { return mAutoDuplex; }
    int getScanSize() const { return mSheetSize; }
    int getSaveType() const { return mSaveType; }
    int getScanResolution() const { return mResolution; }
    int getScanPrevent() const { return mPrevent; }
    int getScanMoire() const { return mMoire; }
    int getScanSharpness() const { return mSharpness; }
    int getADFFeeder() const { return mADFfeeder; }
    int getADFBind() const { return mADFbind; }
    int getADFReject() const { return mADFreject; }
    int getPDFCompress() const { return mPDFCompress; }

private:
    // -1 (300 for the resolution, 0 for PDF compression) means the device
    // gave nothing usable.
    std::int16_t mScanEvent = -1;
    std::int16_t mSheetType = -1;
    std::int16_t mColor = -1;
    std::int16_t mDocument = -1;
    std::int16_t mAutoDuplex = -1;
    std::int16_t mSheetSize = -1;
    std::int16_t mSaveType = -1;
    std::int16_t mResolution = 300;
    std::int16_t mPrevent = -1;
    std::int16_t mMoire = -1;
    std::int16_t mSharpness = -1;
    std::int16_t mADFfeeder = -1;
    std::int16_t mADFbind = -1;
    std::int16_t mADFreject = -1;
    std::int16_t mPDFCompress = 0;
};
