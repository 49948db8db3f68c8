// Text: DrawText's line breaking, alignment, "&" prefixes, end ellipsis and
// measuring, TextOut and text extents, in the context's font and colours.

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <vector>

#include "drawing_state.h"

namespace platform {

using detail::DeviceContext;
using detail::DrawingRegistry;

namespace {

// One line as drawn, and the character its "&" prefix underlines (-1: none).
struct TextLine {
    // The text as shown: a prefix "&" is already gone, so widths measured from it match what is
    // drawn.
    QString text;
    // An index into text, not into the caller's string, so code that cuts text must shift or clear
    // it.
    qsizetype underline = -1;
};

// Turns "E&xit" into "Exit" with underline 1, and "A&&B" into "A&B" with none. With several
// prefixes the last one wins.
TextLine stripPrefixes(const QString& line)
{
    TextLine result;
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (line[i] == u'&') {
            if (i + 1 >= line.size()) {
                break;  // a lone "&" at the end shows nothing
            }
            ++i;
            if (line[i] != u'&') {
                // Taken before the append below, so the size is the index the marked character is
                // about to get.
                result.underline = result.text.size();
            }
        }
        result.text += line[i];
    }
    return result;
}

QStringList splitLines(const QString& text, bool singleLine)
{
    // Single-line text drops its breaks without putting a blank in their place: "a\r\nb" becomes
    // "ab".
    if (singleLine) {
        QString joined = text;
        joined.remove(u'\r');
        joined.remove(u'\n');
        return {joined};
    }
    QString unified = text;
    // The pairs go first; otherwise the lone "\r" step would turn each "\r\n" into two breaks.
    // Empty parts are kept, so "a\n" gives two lines, the second blank.
    unified.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    unified.replace(u'\r', u'\n');
    return unified.split(u'\n');
}

// Greedy breaking between words: a line takes words while they fit; a word
// wider than the line stands alone on its own line.
std::vector<TextLine> wrapLine(const TextLine& line, int width, const QFontMetrics& metrics)
{
    std::vector<TextLine> pieces;
    qsizetype start = 0;
    const qsizetype length = line.text.size();
    while (start < length) {
        qsizetype end = start;
        qsizetype lastFit = -1;
        while (end < length) {
            qsizetype wordEnd = end;
            // Blanks are measured with the word that follows them, so the width tested is that of
            // the line as it would be drawn.
            while (wordEnd < length && line.text[wordEnd] == u' ') {
                ++wordEnd;
            }
            while (wordEnd < length && line.text[wordEnd] != u' ') {
                ++wordEnd;
            }
            // The lastFit test lets the first word in whatever its width. Without it a too-wide
            // word would leave end at start and the outer loop would never advance.
            if (metrics.horizontalAdvance(line.text.mid(start, wordEnd - start)) > width && lastFit >= 0) {
                break;
            }
            lastFit = wordEnd;
            end = wordEnd;
        }
        TextLine piece;
        piece.text = line.text.mid(start, end - start);
        // The underline goes to the one piece that holds its character, counted from that piece's
        // start.
        if (line.underline >= start && line.underline < end) {
            piece.underline = line.underline - start;
        }
        pieces.push_back(piece);
        start = end;
        while (start < length && line.text[start] == u' ') {
            ++start;  // the blanks at a break belong to neither line
        }
    }
    // An empty line still yields one piece, so a blank line in the text keeps its height.
    if (pieces.empty()) {
        pieces.push_back(TextLine{});
    }
    return pieces;
}

// Shortens from the end until the text and the dots fit. With every character 10 wide, "Playlist"
// in a width of 60 becomes "Pla...".
void addEllipsis(TextLine& line, int width, const QFontMetrics& metrics)
{
    if (metrics.horizontalAdvance(line.text) <= width) {
        return;
    }
    static const QString ellipsis = QStringLiteral("...");
    qsizetype keep = line.text.size();
    // At zero the loop stops even if the dots alone are too wide, so they are then the whole line.
    while (keep > 0 && metrics.horizontalAdvance(line.text.left(keep) + ellipsis) > width) {
        --keep;
    }
    line.text = line.text.left(keep) + ellipsis;
    // The marked character was cut off, and its index would now fall on the dots.
    if (line.underline >= keep) {
        line.underline = -1;
    }
}

// What the text functions need from a handle. A missing dc leaves the other two unset; a null
// surface still allows measuring.
struct TextTarget {
    DeviceContext* dc = nullptr;
    QImage* surface = nullptr;
    std::optional<QFont> font;
};

TextTarget textTargetOf(Hdc dc)
{
    TextTarget target;
    target.dc = DrawingRegistry::instance().context(dc);
    if (target.dc == nullptr) {
        return target;
    }
    target.surface = detail::surfaceOf(dc);
    target.font = detail::resolveFont(*detail::selectedFont(*target.dc));
    return target;
}

// Draws one line with its cell's top-left corner at (x, y).
void paintLine(QPainter& painter, const DeviceContext& dc, const QFontMetrics& metrics, const TextLine& line,
               int x, int y)
{
    const int width = metrics.horizontalAdvance(line.text);
    // The background must be filled before the text, and covers just the text's own cell, not the
    // rest of the rectangle.
    if (dc.state.bkMode == OPAQUE) {
        painter.fillRect(QRect(x, y, width, metrics.height()), detail::toQColor(dc.state.bkColour));
    }
    // Qt places text by its baseline, so the ascent is added to the cell's top.
    painter.drawText(QPoint(x, y + metrics.ascent()), line.text);
    if (line.underline >= 0 && line.underline < line.text.size()) {
        const int start = x + metrics.horizontalAdvance(line.text.left(line.underline));
        const int length = metrics.horizontalAdvance(line.text.mid(line.underline, 1));
        // At least one pixel below the baseline, so the line does not touch it.
        const int underlineY = y + metrics.ascent() + std::max(1, metrics.underlinePos());
        painter.fillRect(QRect(start, underlineY, length, std::max(1, metrics.lineWidth())),
                         detail::toQColor(dc.state.textColour));
    }
}

}  // namespace

int drawText(Hdc dc, const char* text, int count, RECT* rect, std::uint32_t format)
{
    TextTarget target = textTargetOf(dc);
    if (target.dc == nullptr || !target.font || rect == nullptr || text == nullptr) {
        return 0;
    }
    const bool calculateOnly = (format & DT_CALCRECT) != 0;
    if (!calculateOnly && target.surface == nullptr) {
        return 0;
    }
    const QString decoded = detail::decodeText(text, count);
    if (decoded.isEmpty()) {
        // Measuring nothing collapses the rectangle to its top-left corner.
        if (calculateOnly) {
            rect->right = rect->left;
            rect->bottom = rect->top;
        }
        return 0;
    }
    const QFontMetrics metrics(*target.font);
    const bool singleLine = (format & DT_SINGLELINE) != 0;
    const int width = rect->right - rect->left;

    std::vector<TextLine> lines;
    for (const QString& raw : splitLines(decoded, singleLine)) {
        // Prefixes are removed before wrapping, so a hidden "&" takes no room in the width test.
        TextLine line = (format & DT_NOPREFIX) ? TextLine{raw, -1} : stripPrefixes(raw);
        if ((format & DT_WORDBREAK) && !singleLine) {
            for (TextLine& piece : wrapLine(line, width, metrics)) {
                lines.push_back(std::move(piece));
            }
        } else {
            lines.push_back(std::move(line));
        }
    }
    // Measuring skips this and reports the full width. It must precede the alignment below, which
    // uses the shortened width.
    if ((format & DT_END_ELLIPSIS) && !calculateOnly) {
        for (TextLine& line : lines) {
            addEllipsis(line, width, metrics);
        }
    }

    const int lineHeight = metrics.height();
    const int textHeight = lineHeight * static_cast<int>(lines.size());
    if (calculateOnly) {
        int widest = 0;
        for (const TextLine& line : lines) {
            widest = std::max(widest, metrics.horizontalAdvance(line.text));
        }
        rect->right = rect->left + widest;
        rect->bottom = rect->top + textHeight;
        return textHeight;
    }

    int y = rect->top;
    // Vertical alignment applies to single-line text alone. With top 10, bottom 40 and height 16,
    // centring gives y 17 and bottom alignment 24.
    if (singleLine && (format & DT_VCENTER)) {
        y = rect->top + (rect->bottom - rect->top - textHeight) / 2;
    } else if (singleLine && (format & DT_BOTTOM)) {
        y = rect->bottom - textHeight;
    }
    const int firstY = y;

    QPainter painter(target.surface);
    painter.setFont(*target.font);
    painter.setPen(detail::toQColor(target.dc->state.textColour));
    if (!(format & DT_NOCLIP)) {
        painter.setClipRect(detail::toQRect(*rect));
    }
    for (const TextLine& line : lines) {
        const int lineWidth = metrics.horizontalAdvance(line.text);
        int x = rect->left;
        // Centring wins when both flags are set. A line wider than the rectangle gets a negative
        // offset and sticks out on both sides.
        if (format & DT_CENTER) {
            x = rect->left + (width - lineWidth) / 2;
        } else if (format & DT_RIGHT) {
            x = rect->right - lineWidth;
        }
        paintLine(painter, *target.dc, metrics, line, x, y);
        y += lineHeight;
    }
    // Here the result runs from the rectangle's top to the text's bottom: 17 - 10 + 16 = 23 for
    // the centred example above.
    if (singleLine && (format & (DT_VCENTER | DT_BOTTOM))) {
        return firstY - rect->top + textHeight;
    }
    return textHeight;
}

// Draws the text as one line without clipping, keeping each "&" as an ordinary character.
bool textOut(Hdc dc, int x, int y, const char* text, int count)
{
    TextTarget target = textTargetOf(dc);
    // A surface is looked up only once the context was found, so this test covers a null dc too.
    if (target.surface == nullptr || !target.font || text == nullptr) {
        return false;
    }
    const QFontMetrics metrics(*target.font);
    QPainter painter(target.surface);
    painter.setFont(*target.font);
    painter.setPen(detail::toQColor(target.dc->state.textColour));
    paintLine(painter, *target.dc, metrics, TextLine{detail::decodeText(text, count), -1}, x, y);
    return true;
}

// Needs no surface. Unlike drawText with DT_CALCRECT it counts each "&" in the width and gives one
// line's height, even for text with breaks.
bool getTextExtentPoint32(Hdc dc, const char* text, int count, SIZE* size)
{
    TextTarget target = textTargetOf(dc);
    if (target.dc == nullptr || !target.font || text == nullptr || size == nullptr) {
        return false;
    }
    const QFontMetrics metrics(*target.font);
    size->cx = metrics.horizontalAdvance(detail::decodeText(text, count));
    size->cy = metrics.height();
    return true;
}

}  // namespace platform
