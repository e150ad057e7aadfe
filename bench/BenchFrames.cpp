/*
 * Builds fixed pictures from constants and loop counters, so every run draws the same thing.
 * Pixels are painted into a bitmap, wrapped in a texture and cut into atlas regions; each image is
 * then added to the stage and to the flat list from the same numbers. Both lists follow the
 * painting order, and a change to one description must be made to the other or the renderers no
 * longer draw the same picture.
 */
#include "bench/BenchFrames.h"

#include <cairo.h>

#include <cmath>
#include <numbers>

#include "platform/scene/Image.h"
#include "platform/scene/Sprite.h"
#include "platform/scene/TextField.h"
#include "platform/scene/TextureAtlas.h"

using namespace platform;

namespace bench {

namespace {

// The matrix of an object at (x, y) with its pivot, rotation and uniform
// scale, written out here (not taken from the scene graph).
Matrix placement(double x, double y, double pivotX, double pivotY, double rotation, double scale) {
  double cs = std::cos(rotation), sn = std::sin(rotation);
  double a = scale * cs, b = scale * sn, c = -scale * sn, d = scale * cs;
  // The translation is solved so that the pivot lands on (x, y). With x = 40, pivotX = 32, no
  // rotation and scale 0.8, it is 40 - 25.6 = 14.4.
  return Matrix(a, b, c, d, x - pivotX * a - pivotY * c, y - pivotX * b - pivotY * d);
}

ImageRef placedImage(const TextureRef& texture, double x, double y, double pivotX, double pivotY,
                     double rotation, double scale) {
  auto img = std::make_shared<Image>(texture);
  img->setPivotX(pivotX);
  img->setPivotY(pivotY);
  img->setPosition(x, y);
  img->setRotation(rotation);
  img->setScaleX(scale);
  img->setScaleY(scale);
  return img;
}

StageRef makeStage(int w, int h, uint32_t color) {
  auto stage = std::make_shared<Stage>(w, h, color);
  stage->stop();  // frames are drawn by hand here
  return stage;
}

}  // namespace

Frame quadsFrame() {
  Frame f{
      "50 rotated 64x64 atlas images, 640x360", 640, 360, 0x203040, {}, {}, makeStage(640, 360, 0x203040)};
  BitmapData pixels(256, 256, true, 0);
  // Red grows with the column and green with the row, at most 3 * 60 = 180, so neither spills into
  // the next channel.
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      pixels.fillRect(Rectangle(i * 64, j * 64, 64, 64),
                      0xFF000000u | ((i * 60) << 16) | ((j * 60) << 8) | 0x80);
  auto texture = Texture::fromBitmapData(pixels);
  auto atlas = std::make_shared<TextureAtlas>(texture);
  // Regions count along the rows: r6 is column 2, row 1, at (128, 64).
  for (int k = 0; k < 16; ++k)
    atlas->addRegion("r" + std::to_string(k), Rectangle((k % 4) * 64, (k / 4) * 64, 64, 64));
  for (int n = 0; n < 50; ++n) {
    int k = n % 16;
    // Ten images to a row. For n = 13 the centre is (226, 110), the rotation 4.91 and the scale
    // 1.0.
    double x = 40 + (n % 10) * 62, y = 40 + (n / 10) * 70, rotation = 0.1 + n * 0.37,
           scale = 0.8 + (n % 3) * 0.2;
    f.stage->addChild(placedImage(atlas->getTexture("r" + std::to_string(k)), x, y, 32, 32, rotation, scale));
    // The part takes its pixels from the whole atlas texture, so the region's offset is given
    // along with its size.
    f.parts.push_back(Part{texture->pixels(), (k % 4) * 64, (k / 4) * 64, 64, 64,
                           placement(x, y, 32, 32, rotation, scale)});
  }
  return f;
}

Frame filmFrame() {
  Frame f{"film: 1280x720 background, 10 groups x 12 parts, 2 lines of text, 640x360",
          640,
          360,
          0x000000,
          {},
          {},
          makeStage(640, 360, 0x000000)};

  // The background: sky gradient, hills and a sun, opaque.
  BitmapData back(1280, 720, false, 0xff000000);
  {
    cairo_t* cr = cairo_create(back.surface());
    cairo_pattern_t* sky = cairo_pattern_create_linear(0, 0, 0, 720);
    cairo_pattern_add_color_stop_rgb(sky, 0, 0.35, 0.55, 0.9);
    cairo_pattern_add_color_stop_rgb(sky, 1, 0.95, 0.8, 0.6);
    cairo_set_source(cr, sky);
    cairo_paint(cr);
    cairo_pattern_destroy(sky);
    cairo_set_source_rgb(cr, 1, 0.9, 0.4);
    cairo_arc(cr, 1000, 160, 80, 0, 2 * std::numbers::pi);
    cairo_fill(cr);
    for (int i = 0; i < 6; ++i) {
      cairo_set_source_rgb(cr, 0.2 + 0.05 * i, 0.5 + 0.04 * i, 0.25);
      // The hill circles are centred at y = 760, below the bottom edge at 720, so only their tops
      // show. The first has radius 220 and peaks at y = 540.
      cairo_arc(cr, i * 260.0, 760, 220 + 30 * (i % 3), 0, 2 * std::numbers::pi);
      cairo_fill(cr);
    }
    cairo_destroy(cr);
    // Cairo has drawn straight onto the surface, so the bitmap is told of the change before a
    // texture is made from it.
    back.markDirty();
  }
  auto backTexture = Texture::fromBitmapData(back);
  auto background = std::make_shared<Image>(backTexture);
  background->setScaleX(0.5);
  background->setScaleY(0.5);
  f.stage->addChild(background);
  f.parts.push_back(Part{backTexture->pixels(), 0, 0, 1280, 720, Matrix(0.5, 0, 0, 0.5, 0, 0)});

  // The parts: twelve regions of a 512x512 atlas, shapes with soft outlines.
  const int sizes[12][2] = {{48, 64}, {32, 80}, {64, 48}, {40, 40}, {24, 72}, {56, 56},
                            {36, 60}, {60, 30}, {44, 52}, {28, 36}, {64, 64}, {50, 70}};
  BitmapData sheet(512, 512, true, 0);
  Rectangle regions[12];
  {
    cairo_t* cr = cairo_create(sheet.surface());
    for (int k = 0; k < 12; ++k) {
      // Cells are 80 by 100 with a margin of 4. The largest shapes are 64 wide and 80 high, which
      // leaves at least 16 clear pixels between neighbours. Region 7 starts at (84, 104).
      regions[k] = Rectangle((k % 6) * 80 + 4, (k / 6) * 100 + 4, sizes[k][0], sizes[k][1]);
      const Rectangle& r = regions[k];
      cairo_set_source_rgb(cr, 0.3 + 0.05 * k, 0.8 - 0.05 * k, 0.4 + 0.04 * (k % 5));
      cairo_save(cr);
      cairo_translate(cr, r.x + r.width / 2, r.y + r.height / 2);
      // The unit circle becomes an ellipse one pixel short of the region on each side, which
      // leaves room for half of the 2-pixel outline. A region 48 wide gets a half-width of 23, and
      // the stroke reaches 24.
      cairo_scale(cr, r.width / 2 - 1, r.height / 2 - 1);
      cairo_arc(cr, 0, 0, 1, 0, 2 * std::numbers::pi);
      // The path keeps its shape after the restore, but the pen follows the current matrix.
      // Stroking under the scale would stretch the outline.
      cairo_restore(cr);
      cairo_fill_preserve(cr);
      cairo_set_source_rgb(cr, 0.1, 0.1, 0.15);
      cairo_set_line_width(cr, 2);
      cairo_stroke(cr);
    }
    cairo_destroy(cr);
    sheet.markDirty();
  }
  auto sheetTexture = Texture::fromBitmapData(sheet);
  auto atlas = std::make_shared<TextureAtlas>(sheetTexture);
  for (int k = 0; k < 12; ++k) atlas->addRegion("p" + std::to_string(k), regions[k]);

  for (int g = 0; g < 10; ++g) {
    // Two rows of five groups. Group 7 stands at (320, 235), turned by 0.27 and scaled by 0.97.
    double gx = 70 + (g % 5) * 125, gy = 95 + (g / 5) * 140, gr = -0.5 + g * 0.11, gs = 0.85 + 0.04 * (g % 4);
    auto group = std::make_shared<Sprite>();
    group->setPosition(gx, gy);
    group->setRotation(gr);
    group->setScaleX(gs);
    group->setScaleY(gs);
    f.stage->addChild(group);
    Matrix groupMatrix = placement(gx, gy, 0, 0, gr, gs);
    for (int k = 0; k < 12; ++k) {
      const Rectangle& r = regions[k];
      double px = std::cos(k * 0.52) * 42, py = std::sin(k * 0.52) * 50, rot = 0.2 + k * 0.45 + g * 0.1;
      group->addChild(placedImage(atlas->getTexture("p" + std::to_string(k)), px, py, r.width / 2,
                                  r.height / 2, rot, 1.0));
      Matrix m = placement(px, py, r.width / 2, r.height / 2, rot, 1.0);
      // The part's own matrix applies first and the group's after it, as nesting does in the
      // scene. The other order would turn the group's offset by the part's rotation.
      m.concat(groupMatrix);
      f.parts.push_back(Part{sheetTexture->pixels(), static_cast<int>(r.x), static_cast<int>(r.y),
                             static_cast<int>(r.width), static_cast<int>(r.height), m});
    }
  }

  // Two lines of subtitles: left and top aligned in a text field, whose
  // text starts inside its 2-point gutter.
  const std::string words = "小兔子在月光下跳舞，\n森林里的朋友都来了。";
  auto field = std::make_shared<TextField>(600, 80, words, "黑体", 24, 0xffffff);
  field->setHAlign("left");
  field->setVAlign("top");
  field->setPosition(20, 278);
  f.stage->addChild(field);
  TextStyle style;
  style.font = "黑体";
  style.size = 24;
  style.color = 0xffffff;
  style.align = "left";
  // The gutter is added by hand: 20 + 2 = 22, 278 + 2 = 280, and the wrap width is 600 - 2 * 2 =
  // 596.
  f.texts.push_back(Text{words, style, 22, 280, 596});
  return f;
}

}  // namespace bench
