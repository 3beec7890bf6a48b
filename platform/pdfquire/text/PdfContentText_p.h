#pragma once

// The text a page's content shows (ISO 32000-1, 9.4): the content is read
// token by token; strings shown with Tj, TJ, ' and " are decoded by the
// current font, form XObjects drawn with Do are read where they are drawn,
// each once per file. One object per file; one page at a time.

#include "PdfFontText_p.h"

#include <qpdf/QPDFObjGen.hh>

#include <map>
#include <set>

class PdfContentText {
public:
    PdfContentText(PdfTextBudget& budget, const PdfTextReader::RawDecoder& raw);

    // The text of a page: its content streams, read as one.
    QString pageText(QPDFObjectHandle page, QPDFObjectHandle resources);

private:
    struct Show;
    // `font` is the font in use where the content is drawn.
    void run(const std::string& content, QPDFObjectHandle resources, const FontText* font, int depth);
    void operate(const std::string& op, Show& show, QPDFObjectHandle resources, int depth);
    void drawForm(QPDFObjectHandle resources, const std::string& name, const FontText* font, int depth);
    const FontText* font(QPDFObjectHandle resources, const std::string& name);
    // The page's text so far; bytes of unmapped fonts wait in `raw` until
    // something else comes, so that a multi-byte code page decodes whole.
    void addText(const QString& text);
    void addRaw(std::string_view bytes);
    void addBreak(QChar separator);
    void flushRaw();

    PdfTextBudget& budget;
    const PdfTextReader::RawDecoder& rawDecoder;
    std::map<QPDFObjGen, std::shared_ptr<const FontText>> fonts;
    std::vector<std::shared_ptr<const FontText>> directFonts;
    std::set<QPDFObjGen> formsRead;
    QString text;
    QByteArray raw;
};
