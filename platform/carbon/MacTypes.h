#pragma once

// Small value types the classic interfaces are written in: 16-bit status
// codes, four-character codes and length-prefixed strings.

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <string_view>

using StatusCode = std::int16_t;

inline constexpr StatusCode kNoErr = 0;
inline constexpr StatusCode kDskFulErr = -34;
inline constexpr StatusCode kNsvErr = -35;
inline constexpr StatusCode kIoErr = -36;
inline constexpr StatusCode kBadNameErr = -37;
inline constexpr StatusCode kFnfErr = -43;       // also kFileNotFoundErr
inline constexpr StatusCode kFileNotFoundErr = -43;
inline constexpr StatusCode kWPrErr = -44;       // volume read-only
inline constexpr StatusCode kFLckdErr = -45;
inline constexpr StatusCode kVLckdErr = -46;
inline constexpr StatusCode kFBsyErr = -47;
inline constexpr StatusCode kDupFNErr = -48;
inline constexpr StatusCode kParamErr = -50;
inline constexpr StatusCode kPermErr = -54;
inline constexpr StatusCode kMemFullErr = -108;
inline constexpr StatusCode kUserCanceledErr = -128;
inline constexpr StatusCode kAccessDeniedErr = -5000;

using FourCharCode = std::uint32_t;

// fourcc("PDF ") == 'PDF ' as the classic compilers computed it.
constexpr FourCharCode fourcc(std::string_view text)
{
    FourCharCode code = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        const auto byte = i < text.size() ? static_cast<unsigned char>(text[i]) : ' ';
        code = (code << 8) | byte;
    }
    return code;
}

// The four characters of a code, for logs and property lists.
QString fourccText(FourCharCode code);
// A four-byte text back to its code; nullopt-like 0 when the text is not 4 bytes.
bool fourccFromText(const QString& text, FourCharCode* code);

// One length byte and at most 255 bytes of UTF-8. Longer input is refused.
struct Str255 {
    std::array<std::uint8_t, 256> bytes{};

    std::size_t length() const { return bytes[0]; }
    bool isEmpty() const { return bytes[0] == 0; }
    void clear() { bytes[0] = 0; }

    // false (and the string unchanged) when the UTF-8 form is longer than 255 bytes.
    bool assign(const QString& text);
    bool assign(const QByteArray& utf8);
    QString toString() const;
    QByteArray toUtf8() const;

    friend bool operator==(const Str255& a, const Str255& b)
    {
        return a.length() == b.length()
            && std::equal(a.bytes.begin() + 1, a.bytes.begin() + 1 + a.length(), b.bytes.begin() + 1);
    }
};
static_assert(sizeof(Str255) == 256);

// The classic rectangle of four signed 16-bit edges, in the order the stored
// records keep them: top, left, bottom, right.
struct Rect {
    std::int16_t top = 0;
    std::int16_t left = 0;
    std::int16_t bottom = 0;
    std::int16_t right = 0;
};
static_assert(sizeof(Rect) == 8);
