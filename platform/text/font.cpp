/*
 * Asks fontconfig for a face file matching a family with a Japanese language preference, opens it
 * with FreeType sized to the cell height, and adds a Japanese fallback face when the chosen one
 * lacks the kana and kanji test. measure and draw decode UTF-8 and lay lines out with layoutLines
 * using glyph advances; draw then copies each glyph's one-bit ink into a bottom-up BGR view,
 * clipped to the rectangle and the target. Glyphs are rendered on first use and kept per code
 * point in Impl, measure included.
 */
#include "font.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

#include "text_layout.h"

namespace platform::text {
namespace {

// Glyphs kept per font before the cache starts again.
constexpr std::size_t kMaxCachedGlyphs = 4096;

// A rendered glyph: one byte per pixel, 1 where there is ink.
struct Glyph {
  int advance = 0;
  int left = 0;  // from the pen position to the first column
  int top = 0;   // from the baseline up to the first row
  int width = 0;
  int rows = 0;
  std::vector<std::uint8_t> ink;
};

struct FontFile {
  std::string path;
  int index = 0;
  bool japanese = false;  // has kana and common kanji
};

// fontconfig's configuration is shared by the process.
std::mutex fontconfigMutex;

// Builds a pattern of family, language and pixel size, applies the configuration and default
// substitutions, and takes fontconfig's single best match; only its file, face index and the
// two-code-point charset test are kept.
std::optional<FontFile> matchFont(std::string_view family, int pixelSize) {
  std::lock_guard lock(fontconfigMutex);
  if (!FcInit()) return std::nullopt;
  FcPattern* pattern = FcPatternCreate();
  if (!pattern) return std::nullopt;
  // An empty family asks for sans-serif, which is how create looks for a Japanese fallback.
  const std::string name = family.empty() ? std::string("sans-serif") : std::string(family);
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
  FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>("ja"));
  FcPatternAddDouble(pattern, FC_PIXEL_SIZE, pixelSize);
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  if (!match) return std::nullopt;
  std::optional<FontFile> found;
  FcChar8* file = nullptr;
  if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file) {
    found.emplace();
    found->path = reinterpret_cast<const char*>(file);
    // The index stays 0 when the match records none.
    FcPatternGetInteger(match, FC_INDEX, 0, &found->index);
    FcCharSet* charset = nullptr;
    found->japanese = FcPatternGetCharSet(match, FC_CHARSET, 0, &charset) == FcResultMatch &&
                      FcCharSetHasChar(charset, 0x3042) && FcCharSetHasChar(charset, 0x6F22);
  }
  FcPatternDestroy(match);
  return found;
}

}  // namespace

struct Font::Impl {
  FT_Library library = nullptr;
  FT_Face primary = nullptr;
  FT_Face fallback = nullptr;  // draws the Japanese characters the primary lacks; may be none
  int cellHeight = 0;
  int ascent = 0;
  std::string file;
  std::unordered_map<char32_t, Glyph> glyphs;

  ~Impl() {
    if (fallback) FT_Done_Face(fallback);
    if (primary) FT_Done_Face(primary);
    if (library) FT_Done_FreeType(library);
  }

  // Opens and sizes a face so that its ascent plus descent is the cell height.
  FT_Face open(const FontFile& f) const {
    FT_Face face = nullptr;
    if (FT_New_Face(library, f.path.c_str(), f.index, &face) != 0) return nullptr;
    FT_Size_RequestRec request{};
    // A cell request of cellHeight in 26.6 units (times 64); faces that refuse it fall back to
    // their first fixed strike, or fail.
    request.type = FT_SIZE_REQUEST_TYPE_CELL;
    request.height = static_cast<FT_Long>(cellHeight) * 64;
    if (FT_Request_Size(face, &request) != 0 && (face->num_fixed_sizes < 1 || FT_Select_Size(face, 0) != 0)) {
      FT_Done_Face(face);
      return nullptr;
    }
    return face;
  }

  const Glyph& glyph(char32_t c) {
    auto it = glyphs.find(c);
    if (it != glyphs.end()) return it->second;
    // The whole cache is dropped at 4096 entries, so a returned reference must be used before the
    // next call that renders.
    if (glyphs.size() >= kMaxCachedGlyphs) glyphs.clear();
    return glyphs.emplace(c, render(c)).first->second;
  }

  Glyph render(char32_t c) const {
    Glyph g;
    // Control characters draw nothing; a tab advances like a space and the rest advance 0.
    if (c < 0x20 || c == 0x7F) {
      if (c == U'\t') g.advance = glyphAdvanceOf(U' ');
      return g;
    }
    FT_Face face = primary;
    FT_UInt index = FT_Get_Char_Index(primary, c);
    // The fallback is used only when the primary lacks the character and the fallback has it;
    // otherwise the primary's glyph 0 is drawn.
    if (index == 0 && fallback) {
      if (FT_UInt other = FT_Get_Char_Index(fallback, c)) {
        face = fallback;
        index = other;
      }
    }
    if (FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) != 0) return g;
    FT_GlyphSlot slot = face->glyph;
    // Embedded bitmap strikes arrive already as bitmaps; outlines are rendered to one bit a pixel
    // here.
    if (slot->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(slot, FT_RENDER_MODE_MONO) != 0) return g;
    // 26.6 advance rounded to whole pixels: 615 / 64 = 9.6 becomes (615 + 32) >> 6 = 10.
    g.advance = static_cast<int>((slot->advance.x + 32) >> 6);
    const FT_Bitmap& b = slot->bitmap;
    const bool mono = b.pixel_mode == FT_PIXEL_MODE_MONO;
    // Other pixel modes and negative (bottom-up) pitches give a glyph that advances but has no
    // ink.
    if ((!mono && b.pixel_mode != FT_PIXEL_MODE_GRAY) || b.pitch < 0) return g;
    g.left = slot->bitmap_left;
    g.top = slot->bitmap_top;
    g.width = static_cast<int>(b.width);
    g.rows = static_cast<int>(b.rows);
    g.ink.resize(static_cast<std::size_t>(g.width) * static_cast<std::size_t>(g.rows));
    for (int r = 0; r < g.rows; ++r) {
      const unsigned char* src = b.buffer + static_cast<std::size_t>(r) * static_cast<std::size_t>(b.pitch);
      for (int x = 0; x < g.width; ++x)
        g.ink[static_cast<std::size_t>(r) * g.width + x] = mono ? (src[x / 8] >> (7 - x % 8)) & 1 : src[x] >= 128;
    }
    return g;
  }

  int glyphAdvanceOf(char32_t c) const {
    if (FT_Load_Char(primary, c, FT_LOAD_TARGET_MONO) != 0) return 0;
    return static_cast<int>((primary->glyph->advance.x + 32) >> 6);
  }

  std::vector<TextLine> layout(std::u32string_view text, int width, TextFormat format) {
    // Advances come from the glyph cache, so laying out a text renders and caches every character
    // in it.
    return layoutLines(text, [this](char32_t c) { return glyph(c).advance; }, format.wordBreak ? width : 0);
  }

  // Coordinates are top-counted and 64-bit so a glyph far outside a large rectangle cannot
  // overflow; only rows and columns inside the clip are written.
  void blit(const BitmapView& target, const Glyph& g, std::int64_t left, std::int64_t top, const Rect& clip,
            Colour colour) const {
    for (int r = 0; r < g.rows; ++r) {
      const std::int64_t y = top + r;
      if (y < clip.top || y >= clip.bottom) continue;
      std::uint8_t* row = target.rowFromTop(static_cast<int>(y));
      const std::uint8_t* ink = g.ink.data() + static_cast<std::size_t>(r) * g.width;
      for (int col = 0; col < g.width; ++col) {
        const std::int64_t x = left + col;
        if (!ink[col] || x < clip.left || x >= clip.right) continue;
        std::uint8_t* p = row + x * 3;
        p[0] = colour.blue;
        p[1] = colour.green;
        p[2] = colour.red;
      }
    }
  }
};

Font::Font(std::unique_ptr<Impl> impl) : _impl(std::move(impl)) {}
Font::~Font() = default;

std::unique_ptr<Font> Font::create(std::string_view family, int cellHeight, std::string* error) {
  auto fail = [error](std::string message) -> std::unique_ptr<Font> {
    if (error) *error = "font: " + std::move(message);
    return nullptr;
  };
  auto impl = std::make_unique<Impl>();
  // The cell height is kept within 1 to kMaxCellHeight before any face is sized with it.
  impl->cellHeight = std::clamp(cellHeight, 1, kMaxCellHeight);
  if (FT_Init_FreeType(&impl->library) != 0) return fail("FreeType does not start");

  const auto chosen = matchFont(family, impl->cellHeight);
  if (!chosen) return fail("fontconfig finds no font for \"" + std::string(family) + "\"");
  impl->primary = impl->open(*chosen);
  if (!impl->primary) return fail("cannot open " + chosen->path);
  impl->file = chosen->path;
  // A fallback is searched for only when the primary fails the Japanese test and kept only when it
  // passes it; a fallback that fails to open is left out without an error.
  if (!chosen->japanese) {
    const auto japanese = matchFont({}, impl->cellHeight);
    if (japanese && japanese->japanese) impl->fallback = impl->open(*japanese);
  }

  FT_Face face = impl->primary;
  // Scales the design ascender to the cell and rounds: ascender 1638, descender -410, cell 32
  // gives (104,832 + 2048) / 4096 = 26.
  if (FT_IS_SCALABLE(face) && face->ascender - face->descender > 0) {
    impl->ascent = static_cast<int>((std::int64_t{face->ascender} * impl->cellHeight * 2 +
                                     (face->ascender - face->descender)) /
                                    (2 * (face->ascender - face->descender)));
  } else {
    // Faces without outlines take the strike's own ascender, truncated from 26.6 units.
    impl->ascent = static_cast<int>(face->size->metrics.ascender >> 6);
  }
  impl->ascent = std::clamp(impl->ascent, 0, impl->cellHeight);
  return std::unique_ptr<Font>(new Font(std::move(impl)));
}

int Font::cellHeight() const { return _impl->cellHeight; }
int Font::ascent() const { return _impl->ascent; }
std::string Font::fileName() const { return _impl->file; }

TextSize Font::measure(std::string_view utf8, int width, TextFormat format) const {
  const std::u32string text = decodeUtf8(utf8);
  const auto lines = _impl->layout(text, width, format);
  TextSize size;
  for (const auto& line : lines) size.width = std::max(size.width, line.width);
  // One cell per laid-out line, capped at INT32_MAX.
  const std::int64_t height = static_cast<std::int64_t>(lines.size()) * _impl->cellHeight;
  size.height = static_cast<int>(std::min<std::int64_t>(height, INT32_MAX));
  return size;
}

void Font::draw(const BitmapView& target, std::string_view utf8, const Rect& rect, TextFormat format,
                Colour colour) {
  // The clip is the rectangle cut to the target, so a rectangle partly off the target draws only
  // its visible part.
  const Rect clip{std::max(rect.left, 0), std::max(rect.top, 0), std::min(rect.right, target.width),
                  std::min(rect.bottom, target.height)};
  if (!target.data || clip.left >= clip.right || clip.top >= clip.bottom) return;
  const std::u32string text = decodeUtf8(utf8);
  // Computed in 64 bits because right minus left can exceed int.
  const std::int64_t rectWidth = std::int64_t{rect.right} - rect.left;
  const auto lines = _impl->layout(text, static_cast<int>(std::clamp<std::int64_t>(rectWidth, 0, INT32_MAX)), format);
  for (std::size_t n = 0; n < lines.size(); ++n) {
    const std::int64_t lineTop = rect.top + static_cast<std::int64_t>(n) * _impl->cellHeight;
    // Lines below the clip end the loop; lines wholly above it are skipped without drawing.
    if (lineTop >= clip.bottom) break;
    if (lineTop + _impl->cellHeight <= clip.top) continue;
    const TextLine& line = lines[n];
    std::int64_t x = rect.left;
    // A 600-pixel line in a 1920-pixel rectangle starts 660 in; a line wider than the rectangle
    // gets a negative offset and is clipped.
    if (format.alignment == Alignment::Centre) x += (rectWidth - line.width) / 2;
    else if (format.alignment == Alignment::Right) x += rectWidth - line.width;
    const std::int64_t baseline = lineTop + _impl->ascent;
    for (std::size_t k = line.begin; k < line.end; ++k) {
      const Glyph& g = _impl->glyph(text[k]);
      // The glyph's top-left corner is the pen plus its left bearing, and its top above the
      // baseline.
      _impl->blit(target, g, x + g.left, baseline - g.top, clip, colour);
      x += g.advance;
    }
  }
}

}  // namespace platform::text
