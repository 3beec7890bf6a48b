#pragma once

// qpdf's writer writing through an OutputFile: every byte it produces goes
// out unbuffered and checked, and the first failure leaves qpdf as an
// OutputFailure that carries the file's status (a full disk stays one).

#include "OutputFile.h"
#include "Qpdf_p.h"

#include <stdexcept>

struct OutputFailure : std::runtime_error {
    explicit OutputFailure(StatusCode code) : std::runtime_error("output not written"), status(code) {}
    StatusCode status;
};

class OutputPipeline : public Pipeline {
public:
    explicit OutputPipeline(OutputFile& file) : Pipeline("output file", nullptr), output(file) {}

    void write(unsigned char const* data, size_t length) override
    {
        const StatusCode status = output.write(data, static_cast<qint64>(length));
        if (status != kNoErr)
            throw OutputFailure(status);
    }
    void finish() override {}

private:
    OutputFile& output;
};
