/*
 * Translates save kinds to four-character codes and back. Both lookups scan the same table, so the
 * two directions cannot drift apart; a kind without a row gives nullopt.
 */
#include "ScanCodes.h"

namespace {
struct SaveKindCode {
    SaveFileKind kind;
    FourCharCode code;
};

constexpr SaveKindCode kSaveKindCodes[] = {
    {SaveFileKind::Jpeg, fourcc("JPEG")},
    {SaveFileKind::Tiff, fourcc("TIFF")},
    {SaveFileKind::Pdf, fourcc("PDF ")},
    {SaveFileKind::MultiPdf, fourcc("PDFM")},
    {SaveFileKind::AddPdf, fourcc("PDFA")},
    {SaveFileKind::Auto, fourcc("AUTO")},
    {SaveFileKind::Pict, fourcc("PICT")},
};
} // namespace

std::optional<FourCharCode> saveFileKindCode(SaveFileKind kind)
{
    for (const auto& row : kSaveKindCodes) {
        if (row.kind == kind)
            return row.code;
    }
    return std::nullopt;
}

// Compares the whole code: 'PDF ' needs its trailing space, and a zero entry matches no row.
std::optional<SaveFileKind> saveFileKindFromCode(FourCharCode code)
{
    for (const auto& row : kSaveKindCodes) {
        if (row.code == code)
            return row.kind;
    }
    return std::nullopt;
}
