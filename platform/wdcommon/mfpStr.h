#pragma once

// Text helpers of the common utilities: the short date text of a date
// record and text fitted to a width. Main thread (fonts).

#include "DateTimeRec.h"
#include "MacTypes.h"

#include <QFont>
#include <QString>

// "yyyy/MM/dd", which reads back with "%Y/%m/%d".
void mfp_Str_DateTimeRecToShortStr(const DateTimeRec& date, Str255* text);
// `text` when it fits `width` in `font`, else its beginning and an ellipsis.
QString mfp_Str_NSStrEllipsed(qreal width, const QString& text, const QFont& font);
// `path` when it fits `width` in `font`, else its beginning and end around an
// ellipsis, so both the volume and the file name stay readable.
QString mfp_Str_NSStrEllipsedPath(qreal width, const QString& path, const QFont& font);
