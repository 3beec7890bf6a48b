#pragma once

// XML property lists (the standard "plist version 1.0" form) read into and
// written from QVariant:
//   string  <-> QString            integer <-> qint64 (signed)
//   real    <-> double             true/false <-> bool
//   date    <-> QDateTime (UTC)    data <-> QByteArray (base64)
//   array   <-> QVariantList       dict <-> QVariantMap
// Dictionaries are written with their keys in sorted order, as the standard
// writer does, so a file read and written again is unchanged.
//
// Damaged input: nothing is salvaged. A file that is not well-formed, holds an
// unknown element, nests deeper than 64 levels or is larger than 16 MiB is
// refused with an error text; an empty value never stands in for a failure.

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <optional>

namespace PropertyList {

inline constexpr qint64 kMaxFileBytes = 16 * 1024 * 1024;
inline constexpr int kMaxDepth = 64;

std::optional<QVariant> fromXml(const QByteArray& xml, QString* error = nullptr);
std::optional<QVariant> readFile(const QString& path, QString* error = nullptr);

// nullopt when the value holds a type a property list cannot carry, or
// when its XML would be larger than the reader takes (kMaxFileBytes).
std::optional<QByteArray> toXml(const QVariant& value, QString* error = nullptr);
// Written atomically (temporary file, then rename), mode 0600; a value that
// toXml refuses leaves the file as it was.
bool writeFile(const QString& path, const QVariant& value, QString* error = nullptr);

} // namespace PropertyList
