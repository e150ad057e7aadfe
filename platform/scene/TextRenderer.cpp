/*
 * Turns a string and a TextStyle into a Pango layout and paints it through cairo. makeLayout is
 * the common start: it has ensureFonts build one process-wide font map on first use, then sets
 * font, spacing, wrapping and alignment on a new layout from that map. measure reads the extents
 * and drops the layout, layout keeps it in a TextLayout, and draw makes a temporary TextLayout and
 * passes it to drawLayout, which places it in the box. Lengths are multiplied by PANGO_SCALE on
 * their way into Pango and divided by it on their way out.
 */
#include "platform/scene/TextRenderer.h"

#include <fontconfig/fontconfig.h>
#include <glib.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include <filesystem>
#include <mutex>
#include <stdexcept>

#include "platform/core/RunLoop.h"
#include "platform/scene/TextLayout.h"

namespace platform {

namespace {

// buildFontMap adds these by path and takes them as a set: one missing file makes it give up the
// whole private configuration.
const char* const kFontFiles[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf",
    "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc",
    "/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc",
};

// Family aliases, generic families, synthetic italics and bold, and fixed
// rendering settings (no hinting, greyscale antialiasing).
const char* const kFontsConf = R"(<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig>
  <alias binding="same"><family>黑体</family><prefer><family>Noto Sans CJK SC</family></prefer></alias>
  <alias binding="same"><family>simhei</family><prefer><family>Noto Sans CJK SC</family></prefer></alias>
  <alias binding="same"><family>Verdana</family><prefer><family>DejaVu Sans</family><family>Noto Sans CJK SC</family></prefer></alias>
  <alias><family>sans-serif</family><prefer><family>DejaVu Sans</family><family>Noto Sans CJK SC</family></prefer></alias>
  <alias><family>serif</family><prefer><family>DejaVu Serif</family><family>Noto Sans CJK SC</family></prefer></alias>
  <alias><family>monospace</family><prefer><family>DejaVu Sans Mono</family><family>Noto Sans CJK SC</family></prefer></alias>
  <match target="pattern">
    <edit name="family" mode="append_last"><string>sans-serif</string></edit>
  </match>
  <match target="font">
    <test name="slant" compare="eq"><const>roman</const></test>
    <test target="pattern" name="slant" compare="not_eq"><const>roman</const></test>
    <edit name="matrix" mode="assign"><times><name>matrix</name>
      <matrix><double>1</double><double>0.2</double><double>0</double><double>1</double></matrix></times></edit>
    <edit name="slant" mode="assign"><const>oblique</const></edit>
    <edit name="embeddedbitmap" mode="assign"><bool>false</bool></edit>
  </match>
  <match target="font">
    <test name="weight" compare="less_eq"><const>medium</const></test>
    <test target="pattern" name="weight" compare="more_eq"><const>bold</const></test>
    <edit name="embolden" mode="assign"><bool>true</bool></edit>
    <edit name="weight" mode="assign"><const>bold</const></edit>
  </match>
  <match target="font">
    <edit name="antialias" mode="assign"><bool>true</bool></edit>
    <edit name="hinting" mode="assign"><bool>false</bool></edit>
    <edit name="hintstyle" mode="assign"><const>hintnone</const></edit>
    <edit name="autohint" mode="assign"><bool>false</bool></edit>
    <edit name="rgba" mode="assign"><const>none</const></edit>
    <edit name="lcdfilter" mode="assign"><const>lcdnone</const></edit>
  </match>
</fontconfig>
)";

// Set once by buildFontMap under gOnce and kept until the process ends. Code that uses it has to
// call ensureFonts first, or it may still be null.
PangoFontMap* gFontMap = nullptr;
std::once_flag gOnce;
// The reason for a failure, for the trace line or the exception. Still empty when the trace is
// written, it means that the XML did not parse.
std::string gError;

// FcConfigCreate starts from an empty configuration, so matching sees the listed files and none of
// the system's fonts. The font map is made even when a file is missing, because the fallback to
// the system fonts needs it too.
void buildFontMap() {
  FcConfig* config = FcConfigCreate();
  bool ok = FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(kFontsConf), FcTrue);
  for (const char* file : kFontFiles) {
    if (!ok) break;
    if (!std::filesystem::exists(file)) {
      gError = std::string("font file missing: ") + file + " (packages fonts-dejavu-core, fonts-noto-cjk)";
      ok = false;
    } else {
      FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>(file));
    }
  }
  // Asked for by font type because the platform's default map may belong to another backend, and
  // the PANGO_FC_FONT_MAP cast below needs one based on fontconfig. The result is null when Pango
  // has no FreeType support.
  gFontMap = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
  if (!gFontMap) {
    gError = "no FreeType font map";
    FcConfigDestroy(config);
    return;
  }
  if (ok) {
    // Comes after the XML and the files are in: changes made to a configuration after this call
    // have no defined effect.
    FcConfigBuildFonts(config);
    pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(gFontMap), config);
  } else {
    // Text still renders, with the system's fonts, but not the same everywhere.
    platform::trace(
        "TextRenderer: " + (gError.empty() ? std::string("font configuration does not parse") : gError) +
        "; using the system fonts");
  }
  FcConfigDestroy(config);  // the font map holds its own reference
}

// The Chinese name has to match byte for byte; the Latin one matches in any letter case, such as
// "SimHei".
bool isHeiTi(const std::string& family) {
  return family == "黑体" || g_ascii_strcasecmp(family.c_str(), "simhei") == 0;
}

// Returns a new layout whose reference belongs to the caller: measure releases it, the others hand
// it to a TextLayout. cr may be null, and then the text is laid out without regard to a target's
// transform. ensureFonts can throw, so it runs before anything is allocated.
PangoLayout* makeLayout(cairo_t* cr, const std::string& text, const TextStyle& style, double wrapWidth) {
  TextRenderer::ensureFonts();
  PangoContext* ctx = pango_font_map_create_context(gFontMap);
  cairo_font_options_t* opts = cairo_font_options_create();
  // Hinting, hinted metrics and rounded glyph positions would each snap advances to whole pixels.
  // With all three off, widths stay fractional and grow evenly with the size, so line breaks do
  // not shift through rounding.
  cairo_font_options_set_antialias(opts, CAIRO_ANTIALIAS_GRAY);
  cairo_font_options_set_hint_style(opts, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(opts, CAIRO_HINT_METRICS_OFF);
  pango_cairo_context_set_font_options(ctx, opts);
  cairo_font_options_destroy(opts);
  pango_context_set_round_glyph_positions(ctx, FALSE);
  // Options set on the context win over those of the target surface, so this takes over the
  // transform without bringing hinting back.
  if (cr) pango_cairo_update_context(cr, ctx);

  PangoLayout* layout = pango_layout_new(ctx);
  // The layout holds its own reference to the context.
  g_object_unref(ctx);
  // Pango needs valid UTF-8; broken sequences are replaced by U+FFFD here. The copy ends in a zero
  // byte, so -1 lets Pango find the length.
  gchar* valid = g_utf8_make_valid(text.c_str(), static_cast<gssize>(text.size()));
  pango_layout_set_text(layout, valid, -1);
  g_free(valid);

  PangoFontDescription* fd = pango_font_description_new();
  pango_font_description_set_family(fd, style.font.empty() ? "Verdana" : style.font.c_str());
  // An absolute size is not multiplied by the screen resolution: 12 stays 12 units, where 12
  // typographic points would become 16 at 96 dpi. Sizes below 1, zero and negative ones included,
  // are raised to 1.
  pango_font_description_set_absolute_size(fd, std::max(1.0, style.size) * PANGO_SCALE);
  pango_font_description_set_weight(fd, style.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  pango_font_description_set_style(fd, style.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
  pango_layout_set_font_description(layout, fd);
  pango_font_description_free(fd);

  // The attributes are given no range, so each covers the whole text. Inserting one passes its
  // ownership to the list, which is why only the list is released below.
  PangoAttrList* attrs = pango_attr_list_new();
  // "黑体" stands for a face whose lines are one em high (ascent 0.86 em,
  // descent 0.14 em); the Noto face drawn for it has lines of 1.45 em,
  // which would push the glyphs out of boxes sized for the original.
  if (isHeiTi(style.font))
    pango_attr_list_insert(attrs, pango_attr_line_height_new_absolute(
                                      static_cast<int>(std::max(1.0, style.size) * PANGO_SCALE)));
  if (style.underline) pango_attr_list_insert(attrs, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
  if (style.letterSpacing != 0)
    pango_attr_list_insert(
        attrs, pango_attr_letter_spacing_new(static_cast<int>(style.letterSpacing * PANGO_SCALE)));
  pango_layout_set_attributes(layout, attrs);
  pango_attr_list_unref(attrs);

  // Left unset, the width means no wrapping. WORD_CHAR breaks between words and splits a word only
  // when it does not fit on a line by itself.
  if (wrapWidth > 0) {
    pango_layout_set_width(layout, static_cast<int>(wrapWidth * PANGO_SCALE));
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
  }
  pango_layout_set_spacing(layout, static_cast<int>(style.leading * PANGO_SCALE));
  // The names are compared exactly, so an unknown one falls back to left. "justify" also keeps
  // left here, and the stretching is switched on separately.
  PangoAlignment al = PANGO_ALIGN_LEFT;
  if (style.align == "center")
    al = PANGO_ALIGN_CENTER;
  else if (style.align == "right")
    al = PANGO_ALIGN_RIGHT;
  pango_layout_set_alignment(layout, al);
  pango_layout_set_justify(layout, style.align == "justify");
  return layout;
}

}  // namespace

// Threads that arrive during the first call wait until the map is ready. When no map could be
// made, buildFontMap still returns normally, so it is not tried again and each later call throws
// the same message.
void TextRenderer::ensureFonts() {
  std::call_once(gOnce, buildFontMap);
  if (!gFontMap) throw std::runtime_error("Text rendering unavailable: " + gError);
}

Rectangle TextRenderer::measure(const std::string& text, const TextStyle& style, double wrapWidth) {
  PangoLayout* layout = makeLayout(nullptr, text, style, wrapWidth);
  PangoRectangle ink, logical;
  pango_layout_get_extents(layout, &ink, &logical);
  g_object_unref(layout);
  return Rectangle(logical.x / double(PANGO_SCALE), logical.y / double(PANGO_SCALE),
                   logical.width / double(PANGO_SCALE), logical.height / double(PANGO_SCALE));
}

std::shared_ptr<const TextLayout> TextRenderer::layout(const std::string& text, const TextStyle& style,
                                                       double wrapWidth) {
  // The style's colour is stored but not baked in: drawLayout takes its own, so one layout can be
  // drawn in several colours.
  return std::make_shared<const TextLayout>(makeLayout(nullptr, text, style, wrapWidth), style,
                                            wrapWidth > 0 ? wrapWidth : 0);
}

void TextRenderer::draw(cairo_t* cr, const std::string& text, const TextStyle& style, const Rectangle& box,
                        const std::string& vAlign, bool wrap, double alpha) {
  // A NaN alpha passes this test and is stopped by the one in drawLayout.
  if (text.empty() || alpha <= 0) return;
  // With wrap set and a box of width 0 the text is laid out unwrapped, since makeLayout wraps only
  // above 0.
  TextLayout laidOut(makeLayout(cr, text, style, wrap ? box.width : 0), style, wrap ? box.width : 0);
  drawLayout(cr, laidOut, box, vAlign, style.color, alpha);
}

// Only unwrapped text is shifted sideways here. Pango has already aligned wrapped text within its
// wrap width, so that width has to equal box.width for the alignment to fit the box. In a box at x
// 10 and 100 wide, an unwrapped text 40 wide starts at 40 when centred and at 70 when
// right-aligned; one 120 wide, centred, starts at 0 and is clipped on both sides.
void TextRenderer::drawLayout(cairo_t* cr, const TextLayout& layout, const Rectangle& box,
                              const std::string& vAlign, uint32_t color, double alpha) {
  if (!(alpha > 0)) return;
  const Rectangle& logical = layout.logical();
  double h = logical.height;
  double x = box.x, y = box.y;
  if (layout.wrapWidth() <= 0) {
    // Unwrapped lines are aligned within the widest one; place that block in the box.
    double w = logical.width;
    if (layout.style().align == "center")
      x = box.x + (box.width - w) / 2;
    else if (layout.style().align == "right")
      x = box.x + box.width - w;
  }
  if (vAlign == "center")
    y = box.y + (box.height - h) / 2;
  else if (vAlign == "bottom")
    y = box.y + box.height - h;
  const Rectangle& ink = layout.ink();
  // Glyphs may land up to half a pixel from where they are laid out.
  constexpr double kSlack = 1;
  // Fitting ink needs no clip. In a box from 0 to 100, ink ending at 99 still counts as inside,
  // while ink ending at 99.5 gets the clip. A text of spaces has no ink and needs none.
  bool inside = ink.isEmpty() || (x + ink.x >= box.x + kSlack && y + ink.y >= box.y + kSlack &&
                                  x + ink.right() <= box.right() - kSlack &&
                                  y + ink.bottom() <= box.bottom() - kSlack);
  // Keeps the clip and the colour from leaking into the caller's later drawing.
  cairo_save(cr);
  if (!inside) {
    cairo_rectangle(cr, box.x, box.y, box.width, box.height);
    cairo_clip(cr);
  }
  // The colour is read as 0xRRGGBB: 0xff8000 gives 1, about 0.5 and 0. Bits above the lowest 24
  // are ignored, and opacity comes from alpha alone.
  cairo_set_source_rgba(cr, ((color >> 16) & 0xff) / 255.0, ((color >> 8) & 0xff) / 255.0,
                        (color & 0xff) / 255.0, alpha);
  cairo_move_to(cr, x, y);
  pango_cairo_show_layout(cr, layout.pango());
  cairo_restore(cr);
}

// Has Pango lay out the sample and reads back the font of its first run, so the answer depends on
// the sample as well: a Chinese character can give another family than "A" does. An empty sample
// has no run and gives an empty string.
std::string TextRenderer::resolveFamily(const std::string& requested, const std::string& sampleText) {
  ensureFonts();
  PangoContext* ctx = pango_font_map_create_context(gFontMap);
  PangoFontDescription* fd = pango_font_description_from_string(requested.c_str());
  // The parser takes trailing words for style or size and would cut "Foo Bold" down to the family
  // "Foo"; this puts the full name back.
  pango_font_description_set_family(fd, requested.c_str());
  pango_font_description_set_absolute_size(fd, 12 * PANGO_SCALE);
  PangoLayout* layout = pango_layout_new(ctx);
  pango_layout_set_font_description(layout, fd);
  pango_layout_set_text(layout, sampleText.c_str(), -1);
  std::string family;
  PangoLayoutIter* it = pango_layout_get_iter(layout);
  if (PangoLayoutRun* run = pango_layout_iter_get_run_readonly(it)) {
    PangoFontDescription* used = pango_font_describe(run->item->analysis.font);
    // f points into used, so it is copied before used is freed.
    if (const char* f = pango_font_description_get_family(used)) family = f;
    pango_font_description_free(used);
  }
  pango_layout_iter_free(it);
  g_object_unref(layout);
  pango_font_description_free(fd);
  g_object_unref(ctx);
  return family;
}

}  // namespace platform
