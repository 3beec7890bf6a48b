// The PDF layer's test fixtures and readers, compiled into these tests too,
// so both layers check PDFs the same way from one source.
#include "../../../pdfquire/tests/support/PdfTestFiles.cpp"
