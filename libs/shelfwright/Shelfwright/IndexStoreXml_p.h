#pragma once

// The index store's XML in the one form the property-list writer gives a
// dictionary of data values: tab indents, keys in order, base64 in lines of
// 68 characters. A store of megabytes is read and written in that form
// directly, without the general reader's and writer's text conversions.
// Reading takes only that exact form: any other file (hand-edited, another
// writer's, damaged) goes to the general reader, so what is accepted or
// refused does not change. Writing gives the general writer's bytes.

#include <QByteArray>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace IndexStore {

// The dictionary of `xml` when it is in the writer's form; nullopt for any
// other input, which the caller then gives to the general reader.
std::optional<QVariantMap> ParseWrittenForm(const char* xml, qsizetype size);

// PropertyList::toXml(store): the same bytes and refusals.
std::optional<QByteArray> StoreXml(const QVariantMap& store, QString* error);

} // namespace IndexStore
