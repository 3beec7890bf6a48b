#pragma once

// What one file's reading may still spend, and the one way a stream's bytes
// are decoded under it.

#ifndef POINTERHOLDER_TRANSITION
#define POINTERHOLDER_TRANSITION 4
#endif

#include "PdfTextReader.h"

#include <qpdf/QPDFObjectHandle.hh>

#include <string>

// Thrown where a limit is reached; the reader ends the file with its status.
struct PdfTextLimitReached {
    PdfTextStatus status;
};

class PdfTextBudget {
public:
    explicit PdfTextBudget(const PdfTextLimits& limits)
        : decodedLeft(limits.maxDecodedBytes), limits(limits)
    {
    }

    // Appends the stream's decoded bytes to `out`. What a damaged stream gave
    // before its fault is kept; false when it gave nothing usable.
    bool readStream(QPDFObjectHandle stream, std::string& out);
    // Counts the stream's decoded bytes against the budget without keeping
    // them (a stream the library decodes for itself later).
    void measureStream(QPDFObjectHandle stream);
    // Throws when time is up; cheap enough to ask often.
    void checkTime() const;
    void checkDepth(int depth) const;
    int maxPages() const { return limits.maxPages; }

private:
    qint64 decodedLeft;
    const PdfTextLimits& limits;
};
