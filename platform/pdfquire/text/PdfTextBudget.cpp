/*
 * Decodes PDF streams through a sink that charges each decoded chunk to one shared remainder, so
 * the streams read under one budget object draw on the same sum. readStream keeps the bytes,
 * measureStream only counts them, and both turn an overrun into PdfTextLimitReached once the
 * library has returned. The time and depth checks throw the same type.
 */
#include "PdfTextBudget_p.h"

#include <qpdf/Pipeline.hh>

#include <stdexcept>

namespace {

// Takes decoded bytes while the budget lasts. The library catches what a
// pipeline throws and reports a failed decode, so the overrun is also kept
// in a flag for the caller to see.
class BudgetSink final : public Pipeline {
public:
    BudgetSink(qint64& left, std::string* out)
        : Pipeline("text budget", nullptr), left(left), out(out)
    {
    }
    void write(unsigned char const* data, size_t length) override
    {
        // A chunk that just fits is taken: with 10 bytes left, 10 pass and leave 0, while 11 throw
        // before anything is counted or appended.
        if (qint64(length) > left) {
            over = true;
            throw std::length_error("decoded data beyond the limit");
        }
        left -= qint64(length);
        if (out)
            out->append(reinterpret_cast<const char*>(data), length);
    }
    void finish() override { }

    bool over = false;

private:
    qint64& left;
    std::string* out;
};

} // namespace

bool PdfTextBudget::readStream(QPDFObjectHandle stream, std::string& out)
{
    if (!stream.isStream())
        return false;
    checkTime();
    const size_t before = out.size();
    BudgetSink sink(decodedLeft, &out);
    const bool whole = stream.pipeStreamData(&sink, 0, qpdf_dl_generalized, true, false);
    if (sink.over)
        throw PdfTextLimitReached { PdfTextStatus::TooMuchData };
    // `out` may already hold earlier streams, so growth, not content, shows that a failed decode
    // still gave bytes. An intact empty stream counts as read.
    return whole || out.size() > before;
}

void PdfTextBudget::measureStream(QPDFObjectHandle stream)
{
    if (!stream.isStream())
        return;
    BudgetSink sink(decodedLeft, nullptr);
    stream.pipeStreamData(&sink, 0, qpdf_dl_generalized, true, false);
    if (sink.over)
        throw PdfTextLimitReached { PdfTextStatus::TooMuchData };
}

void PdfTextBudget::checkTime() const
{
    // Without a callback there is no time limit; calling an empty std::function would throw.
    if (limits.outOfTime && limits.outOfTime())
        throw PdfTextLimitReached { PdfTextStatus::OutOfTime };
}

void PdfTextBudget::checkDepth(int depth) const
{
    // The limit itself is allowed: with maxNesting 32, depth 32 passes and 33 throws.
    if (depth > limits.maxNesting)
        throw PdfTextLimitReached { PdfTextStatus::TooDeep };
}
