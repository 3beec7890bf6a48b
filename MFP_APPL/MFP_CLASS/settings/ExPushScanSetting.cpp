/*
 * Turns the raw bytes of a push-scan event into small codes and keeps the result in one shared
 * slot. initPushScanSetting() checks the length, puts a fresh object in the slot and passes one
 * byte to each decoding setter; getSharedObject() then hands out that object. An unknown byte
 * gives the field its fallback instead of failing the whole decoding, so the fields are judged one
 * by one.
 */
#include "ExPushScanSetting.h"

#include "SharedSlot.h"

#include <array>

namespace {
constinit SharedSlot<ExPushScanSetting> sharedExPushScanSettingSlot;

// The on/off bytes of the device: 1 off, 2 on.
std::int16_t onOff(int value)
{
    return value == 1 ? 0 : value == 2 ? 1 : -1;
}

// Looks up byte values 1..N in `table`; 0 and anything above N are out of range.
template <std::size_t N>
std::int16_t fromTable(const std::array<std::int16_t, N>& table, int value, std::int16_t otherwise)
{
    // For 0 the unsigned subtraction wraps to the largest value, so the single test against N
    // rejects both 0 and numbers that are too high. With kSheetTypes, 3 gives index 2 and the
    // result 7, while 5 gives index 4 and the fallback.
    const unsigned index = static_cast<unsigned>(value) - 1u;
    return index < N ? table[index] : otherwise;
}

constexpr std::array<std::int16_t, 4> kSheetTypes = { 0, 1, 7, 2 };
// Bytes 7 and 8 both give 14, so a size code cannot always be turned back into its byte.
constexpr std::array<std::int16_t, 12> kScanSizes = { 9, 13, 16, 3, 5, 7, 14, 14, 17, 26, 1, 0 };
constexpr std::array<std::int16_t, 8> kResolutions = { 75, 150, 300, 600, 1200, 2400, 4800, 400 };
} // namespace

ExPushScanSetting* ExPushScanSetting::initPushScanSetting(std::span<const std::uint8_t> eventBytes)
{
    if (eventBytes.size() < kMinimumBytes)
        return nullptr;
    // The slot takes ownership and `decoded` only borrows. The length test above is what makes the
    // fixed indexes up to 18 valid.
    ExPushScanSetting* decoded = sharedExPushScanSettingSlot.set(std::make_unique<ExPushScanSetting>());
    decoded->setScanEvent(eventBytes[5]);
    decoded->setSheetType(eventBytes[6]);
    decoded->setColor(eventBytes[7]);
    decoded->setScanType(eventBytes[8]);
    decoded->setAutoDuplex(eventBytes[9]);
    decoded->setScanSize(eventBytes[10]);
    decoded->setSaveType(eventBytes[11]);
    decoded->setScanResolution(eventBytes[12]);
    decoded->setScanPrevent(eventBytes[13]);
    decoded->setScanMoire(eventBytes[14]);
    decoded->setScanSharpness(eventBytes[15]);
    decoded->setADFFeeder(eventBytes[16]);
    decoded->setADFBind(eventBytes[17]);
    decoded->setADFReject(eventBytes[18]);
    return decoded;
}

ExPushScanSetting* ExPushScanSetting::getSharedObject()
{
    return sharedExPushScanSettingSlot.peek();
}

void ExPushScanSetting::setSharedForTest(std::unique_ptr<ExPushScanSetting> setting)
{
    sharedExPushScanSettingSlot.set(std::move(setting));
}

void ExPushScanSetting::setScanEvent(int value)
{
    // The record index of the push-scan road: 0 save, 2 mail.
    mScanEvent = value == 1 ? 0 : value == 2 ? 2 : -1;
}

void ExPushScanSetting::setSheetType(int value)
{
    mSheetType = fromTable(kSheetTypes, value, -1);
}

void ExPushScanSetting::setColor(int value)
{
    mColor = onOff(value);
}

void ExPushScanSetting::setScanType(int value)
{
    mDocument = onOff(value);
}

void ExPushScanSetting::setAutoDuplex(int value)
{
    mAutoDuplex = onOff(value);
}

void ExPushScanSetting::setScanSize(int value)
{
    mSheetSize = fromTable(kScanSizes, value, -1);
}

void ExPushScanSetting::setSaveType(int value)
{
    // Cleared first because only byte 4 sets it; a second call would otherwise keep the earlier
    // flag. Bytes 3 and 4 share save type 2 and differ in this flag alone.
    mPDFCompress = 0;
    switch (value) {
    case 1:
        mSaveType = 0;
        break;
    case 2:
        mSaveType = 1;
        break;
    case 3:
        mSaveType = 2;
        break;
    case 4:
        mSaveType = 2;
        mPDFCompress = 1;
        break;
    default:
        mSaveType = -1;
        break;
    }
}

void ExPushScanSetting::setScanResolution(int value)
{
    // The fallback equals the value of byte 3, so a reader cannot tell a sent 300 from an unknown
    // byte.
    mResolution = fromTable(kResolutions, value, 300);
}

void ExPushScanSetting::setScanPrevent(int value)
{
    mPrevent = onOff(value);
}

void ExPushScanSetting::setScanMoire(int value)
{
    mMoire = onOff(value);
}

void ExPushScanSetting::setScanSharpness(int value)
{
    mSharpness = onOff(value);
}

void ExPushScanSetting::setADFFeeder(int value)
{
    mADFfeeder = onOff(value);
}

void ExPushScanSetting::setADFBind(int value)
{
    mADFbind = onOff(value);
}

void ExPushScanSetting::setADFReject(int value)
{
    // The device reports paper rejection the other way round: 1 on, 2 off.
    mADFreject = value == 1 ? 1 : value == 2 ? 0 : -1;
}

void ExPushScanSetting::setFilmType(int filmType)
{
    // The present sheet type is not tested, so the caller decides when film applies. 3 and 4 are
    // not in kSheetTypes and arise only here.
    if (filmType == 1)
        mSheetType = 3;
    else if (filmType == 2)
        mSheetType = 4;
}
