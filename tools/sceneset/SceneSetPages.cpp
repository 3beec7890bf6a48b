// The set's pages, cards and postcards: drawn at the scan resolution in
// several fonts, languages and layouts (letters, invoices, forms, articles,
// memos, pages written on their upper half or quarter only), then given a
// scan's or a photograph's look: paper tint, uneven light, sensor noise and
// a slight skew.

#include "SceneSet.h"
#include "SceneSetDraws_p.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace SceneSet {

namespace {

// Draws paper sheets and turns them into samples. documents walks the paper table and derives
// resolution, file format and seed from kind and index; renderDocument starts one Draws stream
// from the seed, renderSheet lays the sheet out in units of 1/72 inch through drawPage, drawCard
// or drawPostcard, and scanLook finishes it. These functions and their helpers take the same
// stream by reference, so a draw added, dropped or moved changes what is drawn after it in that
// picture. The helpers also share one painter and leave their font and pen set on it.
const char* const kFonts[] = {"DejaVu Sans", "DejaVu Serif", "Nimbus Roman", "Nimbus Sans", "C059", "P052",
    "URW Bookman", "URW Gothic", "DejaVu Sans Mono", "Nimbus Sans Narrow"};

// A few dozen words of each language, enough for running text.
const char* const kLanguages[][24] = {
    {"the", "account", "of", "meeting", "and", "please", "return", "signed", "copy", "before", "the", "end", "of",
        "month", "delivery", "address", "invoice", "number", "order", "total", "payment", "within", "days", "notice"},
    {"die", "Rechnung", "und", "bitte", "Zahlung", "innerhalb", "von", "Tagen", "Lieferung", "Anschrift", "der",
        "Kunde", "Betrag", "Vertrag", "Sitzung", "Protokoll", "mit", "freundlichen", "Grüßen", "Datum", "für",
        "Abteilung", "Bericht", "Jahr"},
    {"la", "facture", "et", "le", "paiement", "dans", "un", "délai", "de", "jours", "livraison", "adresse", "client",
        "montant", "contrat", "réunion", "procès-verbal", "avec", "nos", "salutations", "date", "pour", "service",
        "année"},
    {"el", "pedido", "y", "la", "factura", "pago", "en", "un", "plazo", "de", "días", "entrega", "dirección",
        "cliente", "importe", "contrato", "reunión", "acta", "con", "saludos", "fecha", "para", "departamento", "año"},
    {"il", "contratto", "e", "la", "fattura", "pagamento", "entro", "giorni", "consegna", "indirizzo", "cliente",
        "importo", "riunione", "verbale", "con", "cordiali", "saluti", "data", "per", "ufficio", "relazione", "anno",
        "numero", "ordine"},
    {"faktura", "i", "płatność", "w", "ciągu", "dni", "dostawa", "adres", "klient", "kwota", "umowa", "spotkanie",
        "protokół", "z", "poważaniem", "data", "dla", "działu", "raport", "roku", "numer", "zamówienia", "termin",
        "strona"},
    {"fakturan", "och", "betalning", "inom", "dagar", "leverans", "adress", "kund", "belopp", "avtal", "möte",
        "protokoll", "med", "vänliga", "hälsningar", "datum", "för", "avdelning", "rapport", "år", "nummer", "order",
        "sida", "svar"},
    {"το", "τιμολόγιο", "και", "η", "πληρωμή", "εντός", "ημερών", "παράδοση", "διεύθυνση", "πελάτης", "ποσό",
        "σύμβαση", "συνάντηση", "πρακτικά", "με", "εκτίμηση", "ημερομηνία", "για", "τμήμα", "έκθεση", "έτος",
        "αριθμός", "παραγγελία", "σελίδα"},
    {"счёт", "и", "оплата", "в", "течение", "дней", "доставка", "адрес", "клиент", "сумма", "договор", "встреча",
        "протокол", "с", "уважением", "дата", "для", "отдела", "отчёт", "года", "номер", "заказа", "срок", "страница"},
};
// Counted from the table, so a new row joins the draw without further edits, but it also changes
// which language existing seeds get.
constexpr int kLanguageCount = int(sizeof(kLanguages) / sizeof(kLanguages[0]));

// Picks each word independently from one language row, so words can repeat. The draw covers
// indexes 0 to 23, so a row needs all 24 words: a shorter one still compiles, padded with null
// pointers.
QString words(Draws& d, int language, int count)
{
    QStringList out;
    for (int i = 0; i < count; ++i)
        out << QString::fromUtf8(kLanguages[language][d.between(0, 23)]);
    QString text = out.join(QLatin1Char(' '));
    // A count of 0 gives an empty string, which has no first character to raise.
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    return text;
}

// Takes one draw whatever the size or weight. between includes both ends, hence the length less
// one.
QFont font(Draws& d, double points, bool bold = false)
{
    QFont f(QString::fromLatin1(kFonts[d.between(0, int(std::size(kFonts)) - 1)]));
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

// The upper bound is written by hand and must be the array's last index, here 3 for four inks.
QColor ink(Draws& d)
{
    const QColor inks[] = {QColor(15, 15, 15), QColor(30, 30, 40), QColor(10, 30, 90), QColor(40, 40, 40)};
    return inks[d.between(0, 3)];
}

// Uses exactly one draw, as ink does, so a caller choosing between the two keeps the rest of the
// stream in step.
QColor accent(Draws& d)
{
    const QColor accents[] = {QColor(20, 60, 140), QColor(160, 30, 30), QColor(20, 110, 60), QColor(200, 120, 0),
        QColor(90, 40, 120), QColor(0, 120, 140)};
    return accents[d.between(0, 5)];
}

// Paragraphs of running text in the box; returns the height used.
double paragraphs(QPainter& p, Draws& d, int language, const QRectF& box, double points, int count)
{
    // Font and ink are drawn once per call, so the paragraphs of one block match, while two
    // columns of an article can differ. Both draws happen even when the box is too low for any
    // text.
    p.setFont(font(d, points));
    p.setPen(ink(d));
    const double line = QFontMetricsF(p.font()).lineSpacing();
    double y = box.top();
    // Starts another paragraph only while at least one line still fits, so a box without room,
    // even one of negative height, draws nothing and gives 0.
    for (int i = 0; i < count && y + line < box.bottom(); ++i) {
        QRectF used;
        const QRectF area(box.left(), y, box.width(), box.bottom() - y);
        // The text is clipped to the area, but `used` receives the height of the whole wrapped
        // text, including lines that fell outside.
        p.drawText(area, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, words(d, language, d.between(25, 70)) + QLatin1Char('.'),
            &used);
        y += used.height() + line * 0.6;
    }
    // Includes the gap after the last paragraph and can exceed the box's height when that
    // paragraph was clipped. Callers add it to their own position to continue below.
    return y - box.top();
}

void heading(QPainter& p, Draws& d, int language, const QRectF& box, double points, bool coloured)
{
    p.setFont(font(d, points, true));
    p.setPen(coloured ? accent(d) : ink(d));
    p.drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, words(d, language, d.between(2, 5)));
}

// The three shapes are equally likely; the default branch is a triangle standing on the box's
// bottom edge.
void logo(QPainter& p, Draws& d, const QRectF& box)
{
    p.setPen(Qt::NoPen);
    p.setBrush(accent(d));
    switch (d.between(0, 2)) {
    case 0:
        p.drawEllipse(box);
        break;
    case 1:
        p.drawRect(box);
        break;
    default: {
        QPainterPath path;
        path.moveTo(box.left(), box.bottom());
        path.lineTo(box.center().x(), box.top());
        path.lineTo(box.right(), box.bottom());
        path.closeSubpath();
        p.drawPath(path);
    }
    }
    // table and form draw outlined boxes with drawRect later; a brush left set here would fill
    // them. The pen stays off, so callers must set one before they draw text or lines.
    p.setBrush(Qt::NoBrush);
}

// A ruled table of figures; returns its height.
double table(QPainter& p, Draws& d, int language, const QRectF& box, double points, int rows)
{
    const int columns = d.between(3, 5);
    p.setFont(font(d, points));
    const double rowHeight = QFontMetricsF(p.font()).lineSpacing() * 1.5;
    const double cellWidth = box.width() / columns;
    const bool shaded = d.between(0, 1) == 0;
    // Drawn even when the head row stays unshaded, so shading does not shift the later draws.
    const QColor head = accent(d).lighter(180);
    double y = box.top();
    // Ends at the wanted rows or at the box's bottom, whichever comes first; only whole rows are
    // drawn, and the height returned counts just those.
    for (int r = 0; r < rows && y + rowHeight < box.bottom(); ++r, y += rowHeight) {
        // The shade goes down before the cells so that their borders and text lie on top of it.
        if (r == 0 && shaded)
            p.fillRect(QRectF(box.left(), y, box.width(), rowHeight), head);
        for (int c = 0; c < columns; ++c) {
            const QRectF cell(box.left() + c * cellWidth, y, cellWidth, rowHeight);
            p.setPen(QPen(ink(d), 0.5));
            p.drawRect(cell);
            // The first row and column hold words, the rest amounts from 0.01 to 999.99. Either
            // way the text costs one draw.
            const QString text = r == 0 || c == 0 ? words(d, language, 1) : QString::number(d.between(1, 99999) / 100.0, 'f', 2);
            p.drawText(cell.adjusted(3, 0, -3, 0), Qt::AlignVCenter | (c == 0 ? Qt::AlignLeft : Qt::AlignRight), text);
        }
    }
    return y - box.top();
}

// Labelled fields with lines and boxes to tick.
void form(QPainter& p, Draws& d, int language, const QRectF& box, double points)
{
    p.setFont(font(d, points));
    const double line = QFontMetricsF(p.font()).lineSpacing() * 2.2;
    // Fills the box to its bottom, so the number of fields follows from the box and font.
    for (double y = box.top(); y + line < box.bottom(); y += line) {
        p.setPen(ink(d));
        const QString label = words(d, language, d.between(1, 2)) + QLatin1Char(':');
        p.drawText(QPointF(box.left(), y + line * 0.6), label);
        // Labels get the left 32 percent of the width; lines and tick boxes start after it.
        const double start = box.left() + box.width() * 0.32;
        // About one field in four has three tick boxes, at 32, 52 and 72 percent of the width; the
        // others get a line to write on.
        if (d.between(0, 3) == 0) {
            for (int k = 0; k < 3; ++k) {
                const QRectF tick(start + k * box.width() * 0.2, y + line * 0.2, line * 0.4, line * 0.4);
                p.drawRect(tick);
                p.drawText(tick.topRight() + QPointF(line * 0.2, line * 0.35), words(d, language, 1));
            }
        } else {
            p.setPen(QPen(ink(d), 0.6));
            p.drawLine(QPointF(start, y + line * 0.65), QPointF(box.right(), y + line * 0.65));
        }
    }
}

// The order matters: renderSheet casts index % 7 to this type, so a layout added here is reached
// only if that modulus grows too.
enum class Layout { Letter, Invoice, Form, Article, UpperHalf, UpperQuarter, Memo };

void drawPage(QPainter& p, Draws& d, const QSizeF& points, Layout layout)
{
    const int language = d.between(0, kLanguageCount - 1);
    const double margin = points.width() * (0.08 + 0.04 * d.unit());
    // Body size runs from 9.5 to 12 on the wider papers. A5, about 420 units wide, is the one page
    // size under 450 and loses 1: a draw of 0.5 gives 10.75 on A4 and 9.75 on A5. Most distances
    // below are multiples of it.
    const double body = 9.5 + 2.5 * d.unit() * std::min(1.0, points.width() / 420.0) + (points.width() < 450 ? -1.0 : 0.0);
    const QRectF area(margin, margin, points.width() - 2 * margin, points.height() - 2 * margin);
    const bool coloured = d.between(0, 2) == 0;
    double top = area.top();
    // Half of the pages get a letterhead. Five body sizes clear both the logo, three high, and the
    // heading's box, four high.
    if (d.between(0, 1) == 0) {
        logo(p, d, QRectF(area.right() - body * 5, top, body * 4, body * 3));
        heading(p, d, language, QRectF(area.left(), top, area.width() * 0.6, body * 4), body * 1.3, coloured);
        top += body * 5;
    }
    switch (layout) {
    // The address lines have baselines at 1.4 to 5.6 body sizes and the text starts at 9. Five
    // body sizes are kept back from the paragraph box for the closing line.
    case Layout::Letter: {
        p.setFont(font(d, body));
        p.setPen(ink(d));
        for (int k = 0; k < 4; ++k)
            p.drawText(QPointF(area.left(), top + (k + 1) * body * 1.4), words(d, language, d.between(2, 4)));
        top += body * 9;
        top += paragraphs(p, d, language, QRectF(area.left(), top, area.width(), area.bottom() - top - body * 5), body,
            d.between(3, 6));
        p.drawText(QPointF(area.left(), top + body * 2), words(d, language, 3));
        break;
    }
    case Layout::Invoice:
        heading(p, d, language, QRectF(area.left(), top, area.width(), body * 3), body * 1.6, coloured);
        top += body * 4;
        top += paragraphs(p, d, language, QRectF(area.left(), top, area.width(), body * 8), body, 1);
        // The table may stop before its 8 to 25 rows are drawn: six body sizes stay free for the
        // small closing paragraph.
        top += table(p, d, language, QRectF(area.left(), top, area.width(), area.bottom() - top - body * 6), body * 0.9,
            d.between(8, 25));
        paragraphs(p, d, language, QRectF(area.left(), top + body, area.width(), area.bottom() - top - body), body * 0.8, 1);
        break;
    case Layout::Form:
        heading(p, d, language, QRectF(area.left(), top, area.width(), body * 3), body * 1.5, coloured);
        form(p, d, language, QRectF(area.left(), top + body * 3.5, area.width(), area.bottom() - top - body * 3.5), body);
        break;
    case Layout::Article: {
        heading(p, d, language, QRectF(area.left(), top, area.width(), body * 5), body * 2.0, coloured);
        top += body * 5;
        const int columns = d.between(1, 2);
        const double gap = body * 2;
        // With an area 500 wide, body size 10 and two columns, each is (500 - 20) / 2 = 240 wide
        // and the second starts 260 from the left. One column has no gap and takes the full width.
        const double width = (area.width() - (columns - 1) * gap) / columns;
        for (int c = 0; c < columns; ++c)
            paragraphs(p, d, language, QRectF(area.left() + c * (width + gap), top, width, area.bottom() - top), body, 12);
        break;
    }
    case Layout::UpperHalf:
    case Layout::UpperQuarter: {
        const double share = layout == Layout::UpperHalf ? 0.5 : 0.25;
        // Measured from the sheet's top edge, not from the margin, so the share is of the whole
        // page.
        const double bottom = points.height() * share;
        heading(p, d, language, QRectF(area.left(), top, area.width(), body * 3), body * 1.4, coloured);
        top += body * 3;
        if (d.between(0, 2) == 0)
            top += table(p, d, language, QRectF(area.left(), top, area.width(), bottom - top), body, d.between(3, 8));
        // The floor of three body sizes keeps some text when the parts above have used up the
        // share. On A5 with a margin of 42, body size 9.75 and a letterhead, text starts near 120
        // and the quarter ends near 149; the 28.9 left are raised to 29.2.
        paragraphs(p, d, language, QRectF(area.left(), top, area.width(), std::max(body * 3, bottom - top)), body, 6);
        break;
    }
    case Layout::Memo: {
        heading(p, d, language, QRectF(area.left(), top, area.width(), body * 3), body * 1.4, coloured);
        top += body * 3.5;
        p.setFont(font(d, body));
        const double line = QFontMetricsF(p.font()).lineSpacing() * 1.4;
        // Single unwrapped lines, each with its own ink, ending ten body sizes above the margin so
        // that the foot of the page stays blank.
        for (double y = top; y + line < area.bottom() - body * 10; y += line) {
            p.setPen(ink(d));
            p.drawText(QPointF(area.left() + body, y + line * 0.7), QStringLiteral("• ") + words(d, language, d.between(3, 9)));
        }
        break;
    }
    }
}

// A card: name, title, company and four lines of contact, on white, tinted
// or dark ground.
void drawCard(QPainter& p, Draws& d, const QSizeF& points)
{
    const int language = d.between(0, kLanguageCount - 1);
    const QColor grounds[] = {Qt::white, QColor(250, 247, 235), QColor(225, 235, 248), QColor(20, 35, 70),
        QColor(150, 20, 30), QColor(25, 25, 25), QColor(232, 245, 228), QColor(245, 225, 200)};
    const QColor ground = grounds[d.between(0, 7)];
    // The painter is already turned by the skew, so a tinted or dark ground can leave thin white
    // wedges at the sheet's edges.
    p.fillRect(QRectF(QPointF(0, 0), points), ground);
    // Lightness is the mean of the largest and smallest channel: the red ground gives (150 + 20) /
    // 2 = 85 and counts as dark, as do the navy and near-black ones. The remaining grounds are far
    // above 100.
    const bool dark = ground.lightness() < 100;
    const QColor text = dark ? QColor(245, 240, 225) : ink(d);
    // A sixteenth of the short side, so upright and lying cards get type of the same size.
    const double unit = std::min(points.width(), points.height()) / 16.0;
    if (d.between(0, 2) == 0)
        p.fillRect(QRectF(0, points.height() - unit * 2.2, points.width(), unit * 2.2), accent(d));
    logo(p, d, QRectF(points.width() - unit * 4.5, unit * 1.2, unit * 3, unit * 3));
    // Must follow logo, which leaves the painter without a pen; the text would not show otherwise.
    p.setPen(text);
    p.setFont(font(d, unit * 1.45, true));
    p.drawText(QPointF(unit * 1.3, unit * 3), words(d, language, 2));
    p.setFont(font(d, unit * 0.85));
    p.drawText(QPointF(unit * 1.3, unit * 4.4), words(d, language, 3));
    p.setFont(font(d, unit * 0.8));
    // On a lying card, 16 units high, the baselines run from 8.8 to 12.55 units, above the colour
    // bar that may start at 13.8.
    double y = points.height() * 0.55;
    // Phone, mail, street and town. The .example ending is reserved, so a mail address made here
    // cannot be a real one.
    const QString lines[] = {QStringLiteral("+%1 %2 %3").arg(d.between(10, 99)).arg(d.between(100, 999)).arg(d.between(1000, 99999)),
        words(d, language, 1).toLower() + QStringLiteral("@") + words(d, language, 1).toLower() + QStringLiteral(".example"),
        words(d, language, 2) + QStringLiteral(" %1").arg(d.between(1, 200)),
        QStringLiteral("%1 ").arg(d.between(10000, 99999)) + words(d, language, 1)};
    for (const QString& line : lines) {
        p.drawText(QPointF(unit * 1.3, y), line);
        y += unit * 1.25;
    }
}

// A postcard's written side: a message on the left, a stamp and the address
// on the right, sometimes a small picture in a corner.
void drawPostcard(QPainter& p, Draws& d, const QSizeF& points, const QImage& vignette)
{
    const int language = d.between(0, kLanguageCount - 1);
    p.fillRect(QRectF(QPointF(0, 0), points), d.between(0, 1) ? QColor(252, 250, 244) : Qt::white);
    const double unit = points.height() / 20.0;
    const double middle = points.width() * 0.55;
    p.setPen(QPen(QColor(90, 90, 90), 0.8));
    p.drawLine(QPointF(middle, unit * 2), QPointF(middle, points.height() - unit * 2));
    QFont caption = font(d, unit * 0.8);
    p.setFont(caption);
    p.drawText(QPointF(unit, unit * 1.2), words(d, language, 1).toUpper());
    double top = unit * 2.2;
    // The check also keeps the division by the picture's width from meeting a null image. The
    // picture keeps its proportions and the message moves down below it.
    if (!vignette.isNull()) {
        const QRectF picture(unit, top, middle * 0.45, middle * 0.45 * vignette.height() / vignette.width());
        p.drawImage(picture, vignette);
        top = picture.bottom() + unit * 0.8;
    }
    QFont hand(QString::fromLatin1(d.between(0, 1) ? "URW Bookman" : "C059"));
    hand.setItalic(true);
    hand.setPointSizeF(unit * (0.9 + 0.3 * d.unit()));
    p.setFont(hand);
    p.setPen(d.between(0, 1) ? QColor(20, 40, 130) : QColor(25, 25, 25));
    // The box ends one unit short of the dividing line and of the lower edge; a message too long
    // for it is cut there.
    p.drawText(QRectF(unit, top, middle - unit * 2, points.height() - top - unit), Qt::AlignLeft | Qt::TextWordWrap,
        words(d, language, d.between(20, 45)) + QLatin1Char('.'));
    const QRectF stamp(points.width() - unit * 4.2, unit * 1.2, unit * 3, unit * 3.6);
    p.fillRect(stamp, accent(d));
    p.setPen(QPen(QColor(60, 60, 60), 0.6));
    for (int k = 0; k < 4; ++k) {
        // The sheet is 20 units high, so the address lines lie at 9, 11.4, 13.8 and 16.2 units,
        // clear of the stamp, which ends at 4.8.
        const double y = points.height() * 0.45 + k * unit * 2.4;
        p.drawLine(QPointF(middle + unit, y), QPointF(points.width() - unit, y));
        p.setFont(hand);
        p.drawText(QPointF(middle + unit * 1.3, y - unit * 0.4), words(d, language, d.between(1, 3)));
    }
}

struct Paper {
    Kind kind;
    double width;    // inches
    double height;
};
// Looked up by kind, so rows need not follow the enum, but their order is the order of the
// finished set. The two photo kinds have no row.
constexpr Paper kPapers[] = {
    {Kind::A4, 8.27, 11.69}, {Kind::Letter, 8.5, 11.0}, {Kind::A5, 5.83, 8.27}, {Kind::B5, 7.17, 10.12},
    {Kind::Legal, 8.5, 14.0}, {Kind::Card, 3.58, 2.17}, {Kind::Postcard, 5.83, 3.94},
};

// Three rounds of the eight resolutions and eight formats below.
constexpr int kPerKind = 24;
constexpr int kDpis[] = {300, 200, 150, 400, 600, 0, 300, 240};
constexpr Format kFormats[] = {Format::Png, Format::Jpeg, Format::TiffRgbLzw, Format::Png, Format::TiffGrey,
    Format::Jpeg, Format::TiffBilevel, Format::TiffRgb};

QImage renderSheet(Draws& d, const Paper& paper, int index, int dpi, const QImage& vignette)
{
    const int drawDpi = dpi > 0 ? dpi : 72;
    double width = paper.width;
    double height = paper.height;
    // Some cards stand upright, some postcards are the 4 x 6 inch size.
    if (paper.kind == Kind::Card && index % 4 == 3)
        std::swap(width, height);
    if (paper.kind == Kind::Postcard && index % 3 == 2) {
        width = 6.0;
        height = 4.0;
    }
    // A4 at 300 dpi gives 2481 x 3507 pixels.
    QImage sheet(int(std::lround(width * drawDpi)), int(std::lround(height * drawDpi)), QImage::Format_RGB32);
    sheet.fill(Qt::white);
    QPainter p(&sheet);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    // From here on one unit is 1/72 inch at any resolution, so the drawing code needs no dpi.
    p.scale(drawDpi / 72.0, drawDpi / 72.0);
    const QSizeF points(width * 72.0, height * 72.0);
    // A sheet laid slightly askew: the content turns, the scanned area not.
    const double skew = (d.unit() - 0.5) * 2.4;
    // Moves the origin to the sheet's centre and back around the rotation; without this the
    // content would turn about the top left corner and drift. The angle lies within 1.2 degrees
    // either way.
    p.translate(points.width() / 2, points.height() / 2);
    p.rotate(skew);
    p.translate(-points.width() / 2, -points.height() / 2);
    if (paper.kind == Kind::Card)
        drawCard(p, d, points);
    else if (paper.kind == Kind::Postcard)
        drawPostcard(p, d, points, index % 3 == 1 ? vignette : QImage());
    else
        drawPage(p, d, points, Layout(index % 7));
    // Painting has to end before the image it works on is handed back.
    p.end();
    return sheet;
}

} // namespace

// Gives a null image for the photo kinds. The index must not be negative, since its remainder
// selects the layout.
QImage renderDocument(Kind kind, std::uint32_t seed, int index, int dpi, const QImage& vignette)
{
    Draws d(seed);
    const Paper* paper = std::find_if(std::begin(kPapers), std::end(kPapers), [kind](const Paper& p) { return p.kind == kind; });
    if (paper == std::end(kPapers))
        return {};
    const QImage sheet = renderSheet(d, *paper, index, dpi, vignette);
    // The same stream continues into the scan look, so the seed fixes the noise as well. About one
    // sheet in four is treated as photographed.
    return scanLook(sheet, d, d.between(0, 3) == 0);
}

std::vector<Sample> documents(const std::vector<QImage>& vignettes, int perKind)
{
    std::vector<Sample> out;
    // Zero or less means the full 24, and larger requests are capped there.
    const int count = perKind > 0 ? std::min(perKind, kPerKind) : kPerKind;
    for (const Paper& paper : kPapers) {
        for (int i = 0; i < count; ++i) {
            Sample sample;
            sample.kind = paper.kind;
            // Adding the kind shifts the cycle, so pictures with the same index differ in
            // resolution between neighbouring kinds.
            sample.dpi = kDpis[(i + int(paper.kind)) % std::size(kDpis)];
            // Steps of 3 through eight entries still visit each one, in another order than the
            // resolutions. A4 number 2 gets 150 dpi and entry 6, bilevel TIFF; number 5 gets no
            // resolution and entry 7, which the next step replaces with JPEG.
            sample.format = kFormats[(i * 3 + int(paper.kind)) % std::size(kFormats)];
            // A resolution-less file is a PNG or a JPEG, as a program that
            // states none writes it.
            if (sample.dpi == 0)
                sample.format = i % 2 ? Format::Jpeg : Format::Png;
            // Coloured cards are not scanned as black and white.
            if (paper.kind == Kind::Card && sample.format == Format::TiffBilevel)
                sample.format = Format::TiffRgbLzw;
            // Only postcards with i % 3 == 1 show it, so some vignettes may go unused: of twelve,
            // entries 1, 4, 7 and 10 appear.
            const QImage vignette = vignettes.empty() ? QImage() : vignettes[std::size_t(i) % vignettes.size()];
            // Kinds are 1000 apart and i stays below 24, so seeds do not collide; the highest is 6
            // * 1000 + 23 + 77 = 6100.
            sample.image = renderDocument(paper.kind, std::uint32_t(int(paper.kind) * 1000 + i + 77), i, sample.dpi, vignette);
            // Kind and two-digit index already make the name unique; the last part shows the
            // stored resolution, or nores for none.
            sample.name = QStringLiteral("%1-%2-%3").arg(QString::fromLatin1(kindName(paper.kind)))
                              .arg(i, 2, 10, QLatin1Char('0'))
                              .arg(sample.dpi > 0 ? QString::number(sample.dpi) : QStringLiteral("nores"));
            out.push_back(std::move(sample));
        }
    }
    return out;
}

} // namespace SceneSet
