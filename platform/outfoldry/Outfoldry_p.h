#pragma once

// Shared inside the export layer: what every export derives from its
// options, and small file helpers.

#include "COutfoldry.h"
#include "ImageFileWriter.h"
#include "PdfBuilder.h"

#include <QUrl>
#include <QVariantMap>

// The local path of a file URL; empty for anything else.
QString localPath(const QUrl& url);

ImageWriteOptions writeOptionsFrom(const ExportOptions& settings);
// Closes nothing: drops the open multi-page document, if any.
void dropMultiPageDocument();

// The local paths of a source that must be an existing file and of a
// destination: kParamErr for URLs that are not file URLs, kFnfErr for a
// missing source.
StatusCode sourceAndDestination(const QUrl& source, const QUrl& destination, QString* from, QString* to);

// Writes `data` under a temporary name beside `destination`, then renames it.
StatusCode writeFileBytes(const QString& destination, const QByteArray& data, OutputFile::Commit mode);
// Reads a whole file of at most `maxBytes`; kParamErr when larger.
StatusCode readFileBytes(const QString& path, QByteArray* data, qint64 maxBytes);
PdfBuilder::Options pdfOptionsFrom(const ExportOptions& settings);
