#pragma once

// Text helpers of the common utilities: the short date text of a date
// record, file sizes and text fitted to a width. Main thread (fonts).

#include "DateTimeRec.h"
#include "MacTypes.h"

#include <QFont>
#include <QString>

// "yyyy/MM/dd", which reads back with "%Y/%m/%d".
void mfp_Str_DateTimeRecToShortStr(const DateTimeRec& date, Str255* text);
// A file size as a short text: whole bytes below 1 KB ("512 B"), else KB, MB
// or GB (powers of 1,024) with `decimals` decimals ("1.50 MB").
QString mfp_Str_DataSizeStr(qint64 bytes, int decimals);
// `text` when it fits `width` in `font`, else its beginning and an ellipsis.
QString mfp_Str_NSStrEllipsed(qreal width, const QString& text, const QFont& font);
// `path` when it fits `width` in `font`, else its beginning and end around an
// ellipsis, so both the volume and the file name stay readable.
QString mfp_Str_NSStrEllipsedPath(qreal width, const QString& path, const QFont& font);

class QAbstractButton;
class QLabel;

// The largest point size, from `font`'s own down to `minimum`, at which
// `text` fits `width`; `minimum` when none does.
qreal mfp_Str_AppropriateFontSize(const QString& text, const QFont& font, qreal width, qreal minimum = 8);
// Shows `text` in `field`, shortened in the middle with an ellipsis to the
// field's width; the whole text becomes its tooltip.
void mfp_Str_MakeEllipsisStringInTextField(QLabel& field, const QString& text);
// Shrinks the font of the button's title, or of the field's text, until it
// fits the control's width.
void mfp_Str_SetAppropriateFontSizeInNSButton(QAbstractButton& button);
void mfp_Str_SetAppropriateFontSizeInTextField(QLabel& field);
