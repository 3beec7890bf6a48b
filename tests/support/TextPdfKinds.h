#pragma once

// One-page PDFs of every form in which a PDF shows text, each showing the
// text it is given: the fixtures of the PDF text search's tests and the
// search benchmark's corpus. Our own searchable PDF comes from the save
// road's export with OCR, tesseract's from its command-line program; the
// rest are built here with qpdf. Needs a QGuiApplication for the two made
// from a picture of the text.

#include <QByteArray>
#include <QString>

#include <vector>

namespace TextPdfKinds {

enum class Kind {
    OwnSearchable,         // our save road with OCR: a text layer as a form XObject
    TesseractSearchable,   // tesseract's own searchable PDF
    NarrowHexTj,           // classic xref, one key a line, BT <hex> Tj ET, uncompressed
    LiteralStrings,        // (text) Tj
    Flate,                 // a Flate-compressed content stream
    KernedTJ,              // a TJ array with kerning between pieces
    GraphicsFirst,         // the content opens with graphics operators
    FormXObject,           // the text in a form drawn with Do
    NestedForms,           // a form drawn by a form drawn by the page
    ObjectStreams,         // objects in object streams, a cross-reference stream
    EmptyPasswordEncrypted,
    Type0ToUnicode,        // Type0 font, Identity-H, two-byte codes, ToUnicode map
    WinAnsiDifferences,    // a simple font whose /Differences name the glyphs
    ImageOnly,             // a picture of the text, no text at all
    Truncated,             // cut before its text: damaged beyond reading
    PageTreeLoop,          // the page tree names itself as its own kid
};

struct Row {
    Kind kind;
    const char* name;
    bool showsText;        // the reader finds the text
    bool narrowForm;       // the first reader of the search found it too
};
const std::vector<Row>& rows();

// Writes a one-page PDF of `kind` showing `text` (plain ASCII letters and
// blanks) to `path`. False when it could not be made (the OCR or tesseract
// missing); `why` tells.
bool write(Kind kind, const QString& path, const QByteArray& text, QString* why = nullptr);

// A one-page PDF (uncompressed, Helvetica as /F1) whose page content is
// `content` as it stands.
bool writeContent(const QString& path, const QByteArray& content);

// A PDF of the objects given, numbered from 1 (the first the catalog), with
// a classic cross-reference table.
QByteArray classicPdf(const std::vector<QByteArray>& objects);

// A one-page PDF of the narrow form with the content lines given (for
// example "BT", "<82A0> Tj", "ET"): classic cross-reference table, one key
// a line, Helvetica.
QByteArray narrowPdf(const std::vector<QByteArray>& contentLines);

} // namespace TextPdfKinds
