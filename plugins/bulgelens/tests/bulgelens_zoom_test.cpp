#include "bulgelens_zoom.h"
#include "bulgelens_zoom_cache.h"

#include "zoom_reference.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <vector>

namespace bulgelens {
namespace {

// Frames whose pixels name their own coordinates: 12 bits of column, 11 bits
// of row and a set top bit (a black pixel was never drawn).
std::vector<std::uint8_t> coordinateFrame(int w, int h) {
  std::vector<std::uint8_t> f(static_cast<std::size_t>(w * h * 3));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const std::uint32_t v = 0x800000u | static_cast<std::uint32_t>(y) << 12 | static_cast<std::uint32_t>(x);
      std::uint8_t* p = &f[static_cast<std::size_t>((y * w + x) * 3)];
      p[0] = static_cast<std::uint8_t>(v);
      p[1] = static_cast<std::uint8_t>(v >> 8);
      p[2] = static_cast<std::uint8_t>(v >> 16);
    }
  return f;
}

struct Source {
  bool drawn;
  int x, y;
};

Source sourceOf(const std::vector<std::uint8_t>& out, int ow, int X, int Y) {
  const std::uint8_t* p = &out[static_cast<std::size_t>((Y * ow + X) * 3)];
  const std::uint32_t v = p[0] | p[1] << 8 | p[2] << 16;
  return {(v & 0x800000u) != 0, static_cast<int>(v & 0xFFF), static_cast<int>((v >> 12) & 0x7FF)};
}

class Zoom : public ::testing::Test {
 protected:
  std::vector<std::uint8_t> run(const ZoomGeometry& g) {
    in = coordinateFrame(g.inWidth, g.inHeight);
    std::vector<std::uint8_t> out(static_cast<std::size_t>(g.outWidth * g.outHeight * 3), 0x5A);
    ZoomPlacement p;
    if (placeRegion(g, p)) table.build(p.maskWidth, p.maskHeight, g.outWidth, g.outHeight);
    zoomFrame(in, out, g, table);
    return out;
  }
  std::vector<std::uint8_t> in;
  OvalTable table;
};

TEST_F(Zoom, EqualSizes_CopyTheFrame) {
  for (int mask : {0, 1, 2}) {
    const auto out = run({64, 48, 64, 48, 16, 12, mask, 5, 5});
    EXPECT_EQ(out, in) << mask;
  }
}

TEST_F(Zoom, Rectangle_RegionAtTopLeft) {
  const ZoomGeometry g{640, 480, 320, 240, 160, 120, 0, 0, 0};
  ZoomPlacement p;
  ASSERT_TRUE(placeRegion(g, p));
  EXPECT_EQ(p.inLeft, 0);
  EXPECT_EQ(p.inBottom, 360);
  EXPECT_EQ(p.outLeft, 0);
  EXPECT_EQ(p.outBottom, 120);
  const auto out = run(g);
  for (int Y = 120; Y < 240; ++Y)
    for (int X = 0; X < 160; ++X) {
      const Source s = sourceOf(out, 320, X, Y);
      ASSERT_TRUE(s.drawn && s.x == X && s.y == Y + 240) << X << "," << Y;
    }
  const Source a = sourceOf(out, 320, 0, 0), b = sourceOf(out, 320, 100, 0);
  EXPECT_TRUE(a.drawn && a.x == 0 && a.y == 0);
  EXPECT_TRUE(b.drawn && b.x == 200 && b.y == 0);
}

TEST_F(Zoom, Rectangle_EveryPixelDrawnAndContinuousAtTheRegion) {
  const ZoomGeometry g{640, 480, 320, 240, 160, 120, 0, 200, 150};
  ZoomPlacement p;
  ASSERT_TRUE(placeRegion(g, p));
  const auto out = run(g);
  for (int Y = 0; Y < 240; ++Y)
    for (int X = 0; X < 320; ++X) ASSERT_TRUE(sourceOf(out, 320, X, Y).drawn) << X << "," << Y;
  // The row below the region maps next to the region's own first row.
  for (int X = p.outLeft; X < p.outLeft + 160; X += 7) {
    const Source s = sourceOf(out, 320, X, p.outBottom - 1);
    EXPECT_NEAR(s.y, p.inBottom - 1, 4) << X;
    EXPECT_NEAR(s.x, X - p.outLeft + p.inLeft, 4) << X;
  }
}

TEST_F(Zoom, Rectangle_RegionAtRightEdgeLandsAtRightEdge) {
  const ZoomGeometry g{640, 480, 320, 240, 160, 120, 0, 480, 0};
  ZoomPlacement p;
  ASSERT_TRUE(placeRegion(g, p));
  EXPECT_EQ(p.inLeft, 480);
  EXPECT_EQ(p.outLeft, 160);
}

TEST_F(Zoom, UnknownMask_BlackFrame) {
  const auto out = run({64, 48, 32, 24, 8, 6, 2, 0, 0});
  for (auto b : out) ASSERT_EQ(b, 0);
}

TEST_F(Zoom, Oval_InsideCopiedCornersMapped) {
  const ZoomGeometry g{640, 480, 320, 240, 160, 120, 1, 240, 180};
  ZoomPlacement p;
  ASSERT_TRUE(placeRegion(g, p));
  const auto out = run(g);
  const int cx = p.outLeft + 80, cy = p.outBottom + 60;
  int inside = 0;
  for (int Y = p.outBottom; Y < p.outBottom + 120; ++Y)
    for (int X = p.outLeft; X < p.outLeft + 160; ++X) {
      const Source s = sourceOf(out, 320, X, Y);
      ASSERT_TRUE(s.drawn) << X << "," << Y;
      const bool copied = s.x == X - p.outLeft + p.inLeft && s.y == Y - p.outBottom + p.inBottom;
      if (table.entry(X - cx, Y - cy).inside) {
        ++inside;
        ASSERT_TRUE(copied) << X << "," << Y;
      }
    }
  EXPECT_GT(inside, 14000);  // about pi/4 of the region
  // A corner of the region lies outside the oval: mapped toward the edge.
  const Source corner = sourceOf(out, 320, p.outLeft, p.outBottom);
  EXPECT_FALSE(corner.x == p.inLeft && corner.y == p.inBottom);
}

// Every output size the size codes name, both masks, the region at the
// corners and masks up to the frame: nothing is read or written outside the
// frames (ASan) and no division by zero (UBSan).
TEST_F(Zoom, AllOutputSizes_StayInsideTheFrames) {
  const std::pair<int, int> sizes[] = {{128, 96}, {176, 144}, {352, 288}, {160, 120}, {320, 240}, {360, 240},
                                       {640, 480}, {720, 480}, {800, 600}, {1024, 768}, {1280, 1024}, {1600, 1200},
                                       {1280, 720}, {1920, 1080}, {852, 480}};
  const int iw = 1920, ih = 1200;
  in = coordinateFrame(iw, ih);
  for (auto [ow, oh] : sizes)
    for (int mask : {0, 1})
      for (auto [mw, mh] : {std::pair{ow - 1, oh - 1}, std::pair{ow, oh}, std::pair{5000, 1}, std::pair{1, 1}})
        for (auto [x, y] : {std::pair{-50, -50}, std::pair{iw, ih}, std::pair{0, ih / 2}}) {
          if (mask == 1 && (ow > 400 || (mw != 1 && mw != ow - 1))) continue;  // keep the suite quick
          const ZoomGeometry g{iw, ih, ow, oh, mw, mh, mask, x, y};
          std::vector<std::uint8_t> out(static_cast<std::size_t>(ow * oh * 3));
          ZoomPlacement p;
          ASSERT_TRUE(placeRegion(g, p));
          ASSERT_LE(p.maskWidth, ow);
          if (mask == 1) table.build(p.maskWidth, p.maskHeight, ow, oh);
          zoomFrame(in, out, g, table);
        }
}

TEST_F(Zoom, OvalOnLargestOutput_StaysInsideTheTable) {
  const int iw = 2400, ih = 1300;
  const ZoomGeometry g{iw, ih, 1920, 1080, 1919, 1079, 1, iw, 0};
  in = coordinateFrame(iw, ih);
  std::vector<std::uint8_t> out(1920u * 1080u * 3u);
  table.build(1919, 1079, 1920, 1080);
  zoomFrame(in, out, g, table);
  EXPECT_TRUE(sourceOf(out, 1920, 1919, 540).drawn);
}

TEST_F(Zoom, ShortBuffers_NoDrawingBeyondThem) {
  in = coordinateFrame(64, 48);
  in.resize(in.size() / 2);
  std::vector<std::uint8_t> out(32 * 24 * 3, 7);
  zoomFrame(in, out, {64, 48, 32, 24, 8, 6, 0, 0, 0}, table);
  for (auto b : out) ASSERT_EQ(b, 0);
  // Equal sizes copy what the shorter buffer holds.
  std::vector<std::uint8_t> full(64 * 48 * 3, 9);
  zoomFrame(in, full, {64, 48, 64, 48, 8, 6, 0, 0, 0}, table);
  EXPECT_EQ(full[in.size() - 1], in.back());
  EXPECT_EQ(full[in.size()], 9);
}

// The row-by-row drawing in double precision gives the same frames as the
// plain band-by-band drawing in extended precision.
TEST_F(Zoom, SameFramesAsThePlainReference) {
  struct Case {
    int iw, ih, ow, oh, mw, mh;
  };
  const Case cases[] = {{640, 480, 320, 240, 160, 120}, {640, 480, 352, 288, 127, 95}, {720, 480, 176, 144, 40, 30},
                        {1280, 720, 852, 480, 300, 200}, {400, 300, 128, 96, 127, 95}, {333, 251, 160, 120, 1, 1}};
  for (const Case& c : cases)
    for (int mask : {0, 1})
      for (auto [x, y] : {std::pair{0, 0}, std::pair{c.iw / 3, c.ih / 2}, std::pair{c.iw, c.ih}, std::pair{c.iw - c.mw, 7}}) {
        const ZoomGeometry g{c.iw, c.ih, c.ow, c.oh, c.mw, c.mh, mask, x, y};
        const auto out = run(g);
        std::vector<std::uint8_t> expected(out.size(), 0x5A);
        reference::referenceZoom(in, expected, g, table);
        ASSERT_EQ(out, expected) << c.iw << "x" << c.ih << " to " << c.ow << "x" << c.oh << " mask " << c.mw << "x"
                                 << c.mh << " type " << mask << " at " << x << "," << y;
      }
}

// A map built once gives byte for byte what zoomFrame draws, for every mode,
// the corners of the placement, offsets beyond the oval table's grid, buffers
// too short for the frames and buffers longer than them.
TEST_F(Zoom, MapGivesTheSameBytesAsDrawing) {
  struct Case {
    const char* what;
    ZoomGeometry g;
    std::ptrdiff_t inSlack, outSlack;  // bytes beyond (or, negative, short of) the frames
  };
  const Case cases[] = {
      {"rectangle", {640, 480, 320, 240, 160, 120, 0, 200, 150}, 0, 0},
      {"rectangle at the corner", {640, 480, 352, 288, 127, 95, 0, 640, 480}, 0, 0},
      {"rectangle, longer output buffer", {720, 480, 176, 144, 40, 30, 0, 0, 0}, 7, 300},
      {"oval", {1280, 720, 852, 480, 300, 200, 1, 400, 300}, 0, 0},
      {"oval at the edge", {400, 300, 128, 96, 127, 95, 1, 400, 0}, 0, 0},
      {"oval beyond the grid", {2400, 1300, 1920, 1080, 1919, 1079, 1, 2400, 0}, 0, 0},
      {"one-pixel mask", {333, 251, 160, 120, 1, 1, 1, 10, 10}, 0, 0},
      {"unknown mask", {64, 48, 32, 24, 8, 6, 2, 0, 0}, 0, 0},
      {"equal sizes", {64, 48, 64, 48, 8, 6, 1, 0, 0}, 0, -5},
      {"short input", {64, 48, 32, 24, 8, 6, 0, 0, 0}, -1, 0},
      {"short output", {64, 48, 32, 24, 8, 6, 1, 0, 0}, 0, -3},
      {"empty mask", {64, 48, 32, 24, 0, 6, 0, 0, 0}, 0, 0},
  };
  for (const Case& c : cases) {
    const ZoomGeometry& g = c.g;
    in = coordinateFrame(g.inWidth, g.inHeight);
    in.resize(static_cast<std::size_t>(static_cast<std::ptrdiff_t>(in.size()) + c.inSlack), 0x33);
    const auto outBytes = static_cast<std::size_t>(g.outWidth * g.outHeight * 3 + c.outSlack);
    ZoomPlacement p;
    if (placeRegion(g, p)) table.build(p.maskWidth, p.maskHeight, g.outWidth, g.outHeight);
    std::vector<std::uint8_t> drawn(outBytes, 0x5A), gathered(outBytes, 0xA5);
    zoomFrame(in, drawn, g, table);
    ZoomMap map;
    ASSERT_TRUE(map.build(g, table)) << c.what;
    EXPECT_TRUE(map.matches(g, table)) << c.what;
    map.apply(in, gathered);
    ASSERT_EQ(gathered, drawn) << c.what;
  }
}

TEST(ZoomMap, MatchesOnlyItsGeometryAndTable) {
  const ZoomGeometry g{640, 480, 320, 240, 160, 120, 1, 200, 150};
  OvalTable table, other;
  table.build(160, 120, 320, 240);
  other.build(158, 120, 320, 240);
  ZoomMap map;
  ASSERT_TRUE(map.build(g, table));
  EXPECT_TRUE(map.matches(g, table));
  EXPECT_FALSE(map.matches(g, other));
  ZoomGeometry moved = g;
  moved.x += 1;
  EXPECT_FALSE(map.matches(moved, table));
  // The rectangle mode does not read the table.
  ZoomGeometry rectangle = g;
  rectangle.maskType = 0;
  ASSERT_TRUE(map.build(rectangle, table));
  EXPECT_TRUE(map.matches(rectangle, other));
}

// The builder computes what is asked, keeps the newest map, and builds from the
// table it was given even when the caller has let go of it.
TEST(ZoomMapCache, BuildsWhatIsAskedAndKeepsTheNewest) {
  ZoomMapCache cache;
  const ZoomGeometry g{640, 480, 320, 240, 160, 120, 1, 200, 150};
  auto table = std::make_shared<OvalTable>();
  table->build(160, 120, 320, 240);
  EXPECT_EQ(cache.find(g, *table), nullptr);
  cache.request(g, table);
  const OvalTable copy = *table;
  table.reset();
  cache.waitIdle();
  const auto map = cache.find(g, copy);
  ASSERT_NE(map, nullptr);
  cache.request(g, std::make_shared<OvalTable>(copy));  // built already: nothing to do
  cache.waitIdle();
  EXPECT_EQ(cache.find(g, copy), map);

  ZoomGeometry moved = g;
  moved.y += 10;
  EXPECT_EQ(cache.find(moved, copy), nullptr);
  cache.request(moved, std::make_shared<OvalTable>(copy));
  cache.waitIdle();
  EXPECT_NE(cache.find(moved, copy), nullptr);
  EXPECT_EQ(cache.find(g, copy), nullptr);
  // The map handed out before stays usable.
  std::vector<std::uint8_t> in(640 * 480 * 3, 1), out(320 * 240 * 3);
  map->apply(in, out);
  EXPECT_EQ(out[0], 1);
}

// Cleared, the cache holds no map, and a build under way then lands nowhere;
// the next request builds again.
TEST(ZoomMapCache, ClearDropsTheMapAndABuildUnderWay) {
  ZoomMapCache cache;
  const ZoomGeometry g{640, 480, 320, 240, 160, 120, 1, 200, 150};
  auto table = std::make_shared<OvalTable>();
  table->build(160, 120, 320, 240);
  cache.request(g, table);
  cache.waitIdle();
  ASSERT_TRUE(cache.holdsMap());
  cache.clear();
  EXPECT_FALSE(cache.holdsMap());
  EXPECT_EQ(cache.find(g, *table), nullptr);
  cache.request(g, table);
  cache.clear();  // most likely while it builds
  cache.waitIdle();
  EXPECT_FALSE(cache.holdsMap());
  cache.request(g, table);
  cache.waitIdle();
  EXPECT_NE(cache.find(g, *table), nullptr);
}

TEST(ZoomPlacement, NegativeOrEmptyMask_Refused) {
  ZoomPlacement p;
  EXPECT_FALSE(placeRegion({64, 48, 32, 24, -8, 6, 0, 0, 0}, p));
  EXPECT_FALSE(placeRegion({64, 48, 32, 24, 8, 0, 0, 0, 0}, p));
  EXPECT_FALSE(placeRegion({64, 48, 0, 24, 8, 6, 0, 0, 0}, p));
}

}  // namespace
}  // namespace bulgelens
