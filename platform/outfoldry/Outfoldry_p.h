#pragma once

// Shared inside the export layer: the process-wide value the COutfoldry
// setters change, what every export derives from it, and small file helpers.

#include "COutfoldry.h"
#include "ImageFileWriter.h"
#include "PdfBuilder.h"

#include <QUrl>
#include <functional>
#include <QVariantMap>

// The process-wide value is an ExportOptions like any caller's own.
using ExportSettings = ExportOptions;

namespace ExportSettingsStore {

ExportSettings current();
void change(const std::function<void(ExportSettings&)>& edit);
void reset();

} // namespace ExportSettingsStore

// The local path of a file URL; empty for anything else.
QString localPath(const QUrl& url);

ImageWriteOptions writeOptionsFrom(const ExportSettings& settings);
// Closes nothing: drops the open multi-page document, if any.
void dropMultiPageDocument();

// The local paths of a source that must be an existing file and of a
// destination: kParamErr for URLs that are not file URLs, kFnfErr for a
// missing source.
StatusCode sourceAndDestination(const QUrl& source, const QUrl& destination, QString* from, QString* to);

// Writes `data` to `path` as it is (the caller's temporary file).
StatusCode writeWholeFile(const QString& path, const QByteArray& data);
// Writes `data` under a temporary name beside `destination`, then renames it.
StatusCode writeFileBytes(const QString& destination, const QByteArray& data, OutputFile::Commit mode);
// Reads a whole file of at most `maxBytes`; kParamErr when larger.
StatusCode readFileBytes(const QString& path, QByteArray* data, qint64 maxBytes);
PdfBuilder::Options pdfOptionsFrom(const ExportSettings& settings);
