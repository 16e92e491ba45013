#include "platform/graphics/text_layout.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/graphics/text.h"

namespace kt8::gfx {

namespace {

// Glyph masks grow with the square of the size; past this a font size is a mistake, not a
// design, and is held here rather than costing gigabytes.
constexpr double maxFontPoints = 1000;
// Pango measures in 32-bit fixed point; a wider line than this is unbounded in practice.
constexpr double maxLayoutWidthPoints = 1'000'000;

// A font description is not a GObject, so it needs its own release instead of GObjectRelease.
struct FontDescriptionRelease {
    void operator()(PangoFontDescription* description) const { pango_font_description_free(description); }
};

// The view is copied into a string because pango reads up to a terminating zero. The layout takes
// its own copy of the description, so this one can be freed on return.
void setFont(PangoLayout* layout, std::string_view font) {
    std::unique_ptr<PangoFontDescription, FontDescriptionRelease> description(
        pango_font_description_from_string(std::string(font).c_str()));
    // Sizes are in pango units, 1024 to a point: "Sans 2000" parses to 2,048,000 and is cut to
    // 1,024,000.
    if (pango_font_description_get_size(description.get()) > maxFontPoints * PANGO_SCALE) {
        pango_font_description_set_size(description.get(), static_cast<gint>(maxFontPoints * PANGO_SCALE));
    }
    pango_layout_set_font_description(layout, description.get());
}

Rect pointsOf(const PangoRectangle& r) {
    return {pango_units_to_double(r.x), pango_units_to_double(r.y), pango_units_to_double(r.width),
            pango_units_to_double(r.height)};
}

// True for bytes of the form 10xxxxxx: of the two bytes of "é" (C3 A9), only A9 matches.
bool isContinuationByte(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

// Pango's units are 32-bit: a point far outside any text stands for the edge it lies beyond.
constexpr double maxPointCoordinate = 1'000'000;

// `utf8` (valid) wrapped at `width` between words, inside a word only where it alone is wider.
PangoLayoutHandle makeWrappedLayout(PangoContext* context, const std::string& utf8, std::string_view font,
                                    double width) {
    PangoLayoutHandle layout(pango_layout_new(context));
    setFont(layout.get(), font);
    const double lineWidth = width >= 1 ? std::min(width, maxLayoutWidthPoints) : 1;
    pango_layout_set_width(layout.get(), pango_units_from_double(lineWidth));
    pango_layout_set_wrap(layout.get(), PANGO_WRAP_WORD_CHAR);
    pango_layout_set_text(layout.get(), utf8.data(), static_cast<int>(utf8.size()));
    return layout;
}

}  // namespace

std::string validUTF8(std::string_view text) {
    if (g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) {
        return std::string(text);
    }
    // A bad byte grows to three, so offsets after it move: 61 FF 62 becomes five bytes and its
    // last letter shifts from 2 to 4.
    gchar* repaired = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
    std::string result(repaired);
    g_free(repaired);
    return result;
}

std::size_t characterStart(std::string_view text, std::size_t offset) {
    // After the clamp an offset equal to the size skips the loop, as there is no byte there to
    // test. In "aé" offset 2 steps back to 1, and 9 becomes 3.
    offset = std::min(offset, text.size());
    while (offset > 0 && offset < text.size() && isContinuationByte(text[offset])) --offset;
    return offset;
}

std::size_t previousCharacterStart(std::string_view text, std::size_t offset) {
    offset = characterStart(text, offset);
    // The offset is a boundary by now, so the byte before it belongs to the previous character: in
    // "aé", 3 goes to 2 and then back to 1.
    return offset == 0 ? 0 : characterStart(text, offset - 1);
}

std::size_t nextCharacterStart(std::string_view text, std::size_t offset) {
    offset = characterStart(text, offset);
    if (offset == text.size()) return offset;
    ++offset;
    while (offset < text.size() && isContinuationByte(text[offset])) ++offset;
    return offset;
}

PangoContextHandle makeTextContext(cairo_t* cr) {
    // The default font map belongs to pango and is not released here.
    PangoContextHandle context(cr != nullptr ? pango_cairo_create_context(cr)
                                             : pango_font_map_create_context(pango_cairo_font_map_get_default()));
    pango_cairo_context_set_resolution(context.get(), 72.0);
    pango_context_set_round_glyph_positions(context.get(), FALSE);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    // The context copies the options, so they can be destroyed straight away.
    pango_cairo_context_set_font_options(context.get(), options);
    cairo_font_options_destroy(options);
    return context;
}

PangoLayoutHandle makeSingleLineLayout(PangoContext* context, std::string_view text, std::string_view font,
                                       double width, PangoAlignment alignment) {
    PangoLayoutHandle layout(pango_layout_new(context));
    setFont(layout.get(), font);
    pango_layout_set_single_paragraph_mode(layout.get(), TRUE);
    // Zero or less leaves the line unbounded, which is how measureText gets the full width;
    // ellipsizing needs a width to work against.
    if (width > 0) {
        // The cap keeps the conversion in range: 1,000,000 points is 1,024,000,000 units, which
        // fits a 32-bit int.
        pango_layout_set_width(layout.get(), pango_units_from_double(std::min(width, maxLayoutWidthPoints)));
        pango_layout_set_ellipsize(layout.get(), PANGO_ELLIPSIZE_END);
    }
    pango_layout_set_alignment(layout.get(), alignment);
    const std::string utf8 = validUTF8(text);
    pango_layout_set_text(layout.get(), utf8.data(), static_cast<int>(utf8.size()));
    return layout;
}

Size measureText(std::string_view text, std::string_view font) {
    const PangoContextHandle context = makeTextContext(nullptr);
    const PangoLayoutHandle layout = makeSingleLineLayout(context.get(), text, font, 0, PANGO_ALIGN_LEFT);
    int width = 0;
    int height = 0;
    pango_layout_get_size(layout.get(), &width, &height);
    return {pango_units_to_double(width), pango_units_to_double(height)};
}

WrappedText wrapText(std::string_view text, std::string_view font, double width, std::size_t caret) {
    const PangoContextHandle context = makeTextContext(nullptr);
    const std::string utf8 = validUTF8(text);
    const PangoLayoutHandle layout = makeWrappedLayout(context.get(), utf8, font, width);

    WrappedText wrapped;
    PangoLayoutIter* iter = pango_layout_get_iter(layout.get());
    do {
        const PangoLayoutLine* line = pango_layout_iter_get_line_readonly(iter);
        PangoRectangle logical;
        pango_layout_iter_get_line_extents(iter, nullptr, &logical);
        const auto start = static_cast<std::size_t>(line->start_index);
        const auto length = static_cast<std::size_t>(line->length);
        wrapped.lines.push_back({utf8.substr(start, length), pointsOf(logical), start});
    } while (pango_layout_iter_next_line(iter));
    pango_layout_iter_free(iter);

    int layoutWidth = 0;
    int layoutHeight = 0;
    pango_layout_get_size(layout.get(), &layoutWidth, &layoutHeight);
    wrapped.height = pango_units_to_double(layoutHeight);
    PangoRectangle place;
    pango_layout_get_cursor_pos(layout.get(), static_cast<int>(characterStart(utf8, caret)), &place, nullptr);
    wrapped.caret = pointsOf(place);
    return wrapped;
}

std::size_t offsetNearest(std::string_view text, std::string_view font, double width, Point at) {
    const PangoContextHandle context = makeTextContext(nullptr);
    const std::string utf8 = validUTF8(text);
    const PangoLayoutHandle layout = makeWrappedLayout(context.get(), utf8, font, width);
    const auto units = [](double v) {
        return pango_units_from_double(std::isfinite(v) ? std::clamp(v, -maxPointCoordinate, maxPointCoordinate) : 0);
    };
    int index = 0;
    int trailing = 0;
    pango_layout_xy_to_index(layout.get(), units(at.x), units(at.y), &index, &trailing);
    // `trailing` counts the characters of the cluster past `index` when the point lies in its
    // later half: the boundary after the cluster is the nearer one.
    std::size_t offset = characterStart(utf8, static_cast<std::size_t>(std::max(0, index)));
    for (int i = 0; i < trailing; ++i) offset = nextCharacterStart(utf8, offset);
    int lineNumber = 0;
    pango_layout_index_to_line_x(layout.get(), index, FALSE, &lineNumber, nullptr);
    const PangoLayoutLine* line = pango_layout_get_line_readonly(layout.get(), lineNumber);
    const PangoLayoutLine* next = pango_layout_get_line_readonly(layout.get(), lineNumber + 1);
    if (line && next) {
        const auto lineEnd = static_cast<std::size_t>(line->start_index + line->length);
        if (next->start_index == line->start_index + line->length && offset >= lineEnd)
            offset = std::max(static_cast<std::size_t>(line->start_index), previousCharacterStart(utf8, lineEnd));
    }
    return offset;
}

}  // namespace kt8::gfx
