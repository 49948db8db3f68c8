// Fonts from CreateFont parameters: a face (or a metric-compatible stand-in),
// a cell or character height in pixels, weight, slant, lines and smoothing.

#include <QFontMetrics>
#include <QGuiApplication>

#include <algorithm>
#include <cmath>

#include "drawing_state.h"

namespace platform {

using detail::DeviceContext;
using detail::DrawingRegistry;
using detail::FontObject;
using detail::GdiObject;
using detail::ObjectKind;

namespace {

// Faces programs ask for by name, and the installed fonts drawn with the same
// widths and heights in their place.
QStringList familiesFor(const QString& face, std::uint32_t pitchAndFamily)
{
    QStringList families;
    if (!face.isEmpty()) {
        families << face;
    }
    const QString lower = face.toLower();
    const std::uint32_t family = pitchAndFamily & 0xF0;
    if (lower == "times new roman" || lower == "times" || (face.isEmpty() && family == FF_ROMAN)) {
        families << "Liberation Serif";
    } else if (lower == "courier new" || lower == "courier" || (face.isEmpty() && family == FF_MODERN) ||
               (face.isEmpty() && (pitchAndFamily & 0x3) == FIXED_PITCH)) {
        families << "Liberation Mono";
    } else {
        // Arial, the dialog faces and anything unknown: the sans serif stand-in.
        families << "Liberation Sans";
    }
    families << "DejaVu Sans";
    return families;
}

QFont::StyleHint styleHintFor(std::uint32_t pitchAndFamily)
{
    switch (pitchAndFamily & 0xF0) {
    case FF_ROMAN:
        return QFont::Serif;
    case FF_SWISS:
        return QFont::SansSerif;
    case FF_MODERN:
        return QFont::TypeWriter;
    case 0x40:
        return QFont::Cursive;
    case 0x50:
        return QFont::Decorative;
    default:
        return QFont::AnyStyle;
    }
}

int cellHeight(QFont font, int pixelSize)
{
    font.setPixelSize(pixelSize);
    return QFontMetrics(font).height();
}

// The pixel (em) size whose cell height comes closest to cell without exceeding it.
int pixelSizeForCell(const QFont& font, int cell)
{
    constexpr int reference = 200;
    const double ratio = static_cast<double>(cellHeight(font, reference)) / reference;
    int size = std::max(1, static_cast<int>(std::lround(cell / (ratio > 0 ? ratio : 1.0))));
    while (size > 1 && cellHeight(font, size) > cell) {
        --size;
    }
    while (cellHeight(font, size + 1) <= cell) {
        ++size;
    }
    return size;
}

}  // namespace

namespace detail {

std::optional<QFont> resolveFont(FontObject& font)
{
    if (font.resolved) {
        return font.resolved;
    }
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) {
        return std::nullopt;  // no font database without the GUI application
    }
    QFont qfont;
    qfont.setFamilies(familiesFor(font.face, font.pitchAndFamily));
    qfont.setStyleHint(styleHintFor(font.pitchAndFamily));
    qfont.setFixedPitch((font.pitchAndFamily & 0x3) == FIXED_PITCH);
    const int weight = font.weight <= 0 ? FW_NORMAL : std::clamp(font.weight, 1, 1000);
    qfont.setWeight(static_cast<QFont::Weight>(weight));
    qfont.setItalic(font.italic);
    qfont.setUnderline(font.underline);
    qfont.setStrikeOut(font.strikeOut);
    qfont.setKerning(false);  // widths add up character by character, as measured
    // Grey-scale smoothing everywhere: colour fringes would depend on the screen.
    qfont.setStyleStrategy(font.quality == NONANTIALIASED_QUALITY
                               ? QFont::NoAntialias
                               : QFont::StyleStrategy(QFont::PreferAntialias | QFont::NoSubpixelAntialias));
    if (font.height > 0) {
        qfont.setPixelSize(pixelSizeForCell(qfont, font.height));
    } else if (font.height < 0) {
        qfont.setPixelSize(-font.height);
    } else {
        qfont.setPixelSize(pixelSizeForCell(qfont, 16));  // the default: the system font's cell
    }
    if (font.width > 0) {
        const int average = QFontMetrics(qfont).averageCharWidth();
        if (average > 0) {
            qfont.setStretch(std::clamp(font.width * 100 / average, 1, 4000));
        }
    }
    font.resolved = qfont;
    return font.resolved;
}

}  // namespace detail

Hfont createFont(int height, int width, int escapement, int orientation, int weight,
                 std::uint32_t italic, std::uint32_t underline, std::uint32_t strikeOut,
                 std::uint32_t charSet, std::uint32_t outPrecision, std::uint32_t clipPrecision,
                 std::uint32_t quality, std::uint32_t pitchAndFamily, const char* face)
{
    // Rotated text, character sets and precisions have no use in this program.
    static_cast<void>(escapement);
    static_cast<void>(orientation);
    static_cast<void>(charSet);
    static_cast<void>(outPrecision);
    static_cast<void>(clipPrecision);
    auto object = std::make_unique<GdiObject>();
    object->kind = ObjectKind::Font;
    object->font.height = height;
    object->font.width = std::max(0, width);
    object->font.weight = weight;
    object->font.italic = italic != 0;
    object->font.underline = underline != 0;
    object->font.strikeOut = strikeOut != 0;
    object->font.quality = quality;
    object->font.pitchAndFamily = pitchAndFamily;
    object->font.face = detail::decodeText(face, -1);
    return DrawingRegistry::instance().addObject(std::move(object));
}

bool getTextMetrics(Hdc dc, TextMetrics* out)
{
    DeviceContext* context = DrawingRegistry::instance().context(dc);
    if (context == nullptr || out == nullptr) {
        return false;
    }
    FontObject* font = detail::selectedFont(*context);
    const std::optional<QFont> qfont = detail::resolveFont(*font);
    if (!qfont) {
        return false;
    }
    const QFontMetrics metrics(*qfont);
    out->height = metrics.height();
    out->ascent = metrics.ascent();
    out->descent = metrics.descent();
    out->averageCharWidth = metrics.averageCharWidth();
    out->weight = font->weight <= 0 ? FW_NORMAL : font->weight;
    return true;
}

}  // namespace platform
