// One 640x360 frame of the sample scene template (its background pieces and
// camera) with 10 sample characters, each playing an action: the rig poses
// the frame (the four phases on the scene: key frames, parts, assembling,
// perspective, matrices) and the platform renderer draws it. Measured in
// the same run, frame by frame:
//   posing time, drawing time, posing as a ratio of drawing (target <= 0.3);
//   a bare renderer drawing the same display objects (the stage colour
//   filled, each image one bilinear pixman composite of its atlas region
//   through its stage matrix) and the drawing time as a ratio of it
//   (target <= 1.2); and the peak memory.
//
// Run: build/bench/character_bench [frames]   (default 300)

#include <pixman.h>
#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "engine/assets/AnimLoadHelper.h"
#include "engine/assets/AssetManager.h"
#include "engine/assets/BundleLoadHelper.h"
#include "engine/assets/SceneLoadHelper.h"
#include "engine/assets/StorageManager.h"
#include "engine/foundation/Properties.h"
#include "engine/foundation/Ticker.h"
#include "engine/model/ConfigInfo.h"
#include "engine/rig/Background.h"
#include "engine/rig/MxBundle.h"
#include "engine/rig/MxCamera.h"
#include "engine/rig/MxGlobal.h"
#include "engine/rig/MxScene.h"
#include "platform/core/RunLoop.h"
#include "platform/runtime/Capabilities.h"
#include "platform/runtime/NativeApplication.h"
#include "platform/runtime/PNGCodec.h"
#include "platform/scene/Image.h"
#include "platform/scene/Quad.h"
#include "platform/scene/SceneGraph.h"
#include "platform/scene/Sprite.h"
#include "platform/scene/Stage.h"
#include "platform/scene/classic/Stage.h"
#include "tools/samplegen/SampleMaterials.h"

using platform::Value;
namespace sg = samplegen;

namespace {

using Clock = std::chrono::steady_clock;

double ms(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

// Takes a copy because it sorts. With an even count it returns the upper of the two middle values,
// not their average: of four values, the third. An empty list gives 0.
double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

double mean(const std::vector<double>& v) {
  double s = 0;
  for (double x : v) s += x;
  return v.empty() ? 0 : s / v.size();
}

// The bare baseline: the same display objects composited with pixman alone.
class BarePixman {
 public:
  // The pixman image writes directly into the bitmap's memory, so the bitmap must outlive this
  // object.
  explicit BarePixman(platform::BitmapData& target)
      : target_(pixman_image_create_bits(PIXMAN_a8r8g8b8, target.width(), target.height(),
                                         reinterpret_cast<uint32_t*>(target.data()), target.stride())),
        width_(target.width()),
        height_(target.height()) {}
  ~BarePixman() {
    for (const auto& s : sources_) pixman_image_unref(s.image);
    pixman_image_unref(target_);
  }
  // A copy would release the same pixman images a second time.
  BarePixman(const BarePixman&) = delete;
  BarePixman& operator=(const BarePixman&) = delete;

  // Reads the display tree as it stands and changes nothing in it, so the stage must already be
  // posed for the frame.
  void draw(platform::Stage& stage) {
    fill(stage.color(), 0, 0, width_, height_);
    visit(stage, stage, 1);
  }

 private:
  void fill(uint32_t rgb, int x, int y, int w, int h) {
    // Multiplying by 257 spreads 8 bits over 16 exactly: 0xff becomes 0xffff and 0x80 becomes
    // 0x8080.
    pixman_color_t c{static_cast<uint16_t>(((rgb >> 16) & 0xff) * 257), static_cast<uint16_t>(((rgb >> 8) & 0xff) * 257),
                     static_cast<uint16_t>((rgb & 0xff) * 257), 0xffff};
    pixman_rectangle16_t r{static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<uint16_t>(w),
                           static_cast<uint16_t>(h)};
    pixman_image_fill_rectangles(PIXMAN_OP_SRC, target_, &c, 1, &r);
  }

  // The pixels of one atlas region, made once.
  pixman_image_t* source(platform::ConcreteTexture* root, int x, int y, int w, int h) {
    // A linear search over the regions seen so far. Objects showing the same region share one
    // image, which works because the caller sets the transform anew before each composite.
    for (const auto& s : sources_)
      if (s.root == root && s.x == x && s.y == y && s.w == w && s.h == h) return s.image;
    const auto& px = root->pixels();
    // Points at the region's first pixel inside the atlas, four bytes to a pixel. The atlas stride
    // is kept, so each row of the region finds the next without copying.
    uint8_t* bits = px->data() + static_cast<size_t>(y) * px->stride() + static_cast<size_t>(x) * 4;
    pixman_image_t* image =
        pixman_image_create_bits(PIXMAN_a8r8g8b8, w, h, reinterpret_cast<uint32_t*>(bits), px->stride());
    pixman_image_set_filter(image, PIXMAN_FILTER_BILINEAR, nullptr, 0);
    sources_.push_back({root, x, y, w, h, image});
    return image;
  }

  // Walks the tree depth first, and later children paint over earlier ones. An invisible container
  // drops everything below it.
  void visit(platform::DisplayObject& object, platform::Stage& stage, double alpha) {
    if (!object.visible()) return;
    alpha *= object.alpha();
    if (auto* container = dynamic_cast<platform::DisplayObjectContainer*>(&object)) {
      for (int i = 0; i < container->numChildren(); ++i) visit(*container->getChildAt(i), stage, alpha);
      return;
    }
    // Images are tested before quads, so the fill below is reached only by quads that carry no
    // image.
    auto* image = dynamic_cast<platform::Image*>(&object);
    if (!image) {
      if (auto* quad = dynamic_cast<platform::Quad*>(&object)) {
        platform::Rectangle b = quad->getBounds(&stage);
        fill(quad->color(), static_cast<int>(b.x), static_cast<int>(b.y), static_cast<int>(b.width),
             static_cast<int>(b.height));
      }
      return;
    }
    platform::ConcreteTexture* root = image->texture()->root();
    if (!root || !root->pixels()) return;
    // Image pixels -> stage, through the texture's place in its root.
    platform::Matrix toStage = image->getTransformationMatrix(&stage);
    platform::Matrix toRoot = image->texture()->transformationMatrixToRoot();
    // The matrix yields fractions of the root texture, and the scale makes them pixels. In a root
    // 256 wide, a region from 0.5 to 0.75 becomes 128 to 192.
    toRoot.scale(root->pixelWidth(), root->pixelHeight());
    platform::Rectangle region = toRoot.transformBounds(platform::Rectangle(0, 0, 1, 1));
    // The small tolerance absorbs rounding noise: 127.9999999 still gives 128 here, and a right
    // edge of 192.0000001 gives 192 below, not 193.
    int rx = static_cast<int>(std::floor(region.x + 1e-6)), ry = static_cast<int>(std::floor(region.y + 1e-6));
    int rw = static_cast<int>(std::ceil(region.right() - 1e-6)) - rx,
        rh = static_cast<int>(std::ceil(region.bottom() - 1e-6)) - ry;
    if (rw <= 0 || rh <= 0) return;
    double w = image->texture()->width(), h = image->texture()->height();
    // Stage -> region pixels: the inverse of (image -> stage), then image -> region.
    platform::Matrix m = toStage;
    m.invert();
    // An image's size need not equal its pixel count. For an image 32 wide showing 64 pixels, the
    // sampling coordinates are doubled after the inversion.
    m.scale(rw / w, rh / h);
    pixman_transform_t t;
    pixman_transform_init_identity(&t);
    t.matrix[0][0] = pixman_double_to_fixed(m.a);
    // Pixman multiplies rows by a column vector, x' = a * x + c * y + tx, so c belongs in the
    // first row and b in the second.
    t.matrix[0][1] = pixman_double_to_fixed(m.c);
    t.matrix[0][2] = pixman_double_to_fixed(m.tx);
    t.matrix[1][0] = pixman_double_to_fixed(m.b);
    t.matrix[1][1] = pixman_double_to_fixed(m.d);
    t.matrix[1][2] = pixman_double_to_fixed(m.ty);
    pixman_image_t* src = source(root, rx, ry, rw, rh);
    // Pixman's transform leads from destination to source. The composite below passes the same x0,
    // y0 for both, so the transform receives true stage coordinates even when the box starts away
    // from the origin.
    pixman_image_set_transform(src, &t);
    platform::Rectangle b = toStage.transformBounds(platform::Rectangle(0, 0, w, h));
    // The box is widened to whole pixels and clipped to the target: bounds from 10.4 to 74.2 cover
    // columns 10 to 74. Extra pixels at a rotated image's corners sample outside the source and
    // stay as they were.
    int x0 = std::max(0, static_cast<int>(b.x)), y0 = std::max(0, static_cast<int>(b.y));
    int x1 = std::min(width_, static_cast<int>(b.right()) + 1), y1 = std::min(height_, static_cast<int>(b.bottom()) + 1);
    if (x1 <= x0 || y1 <= y0) return;
    // Only the region's own pixels: clip the destination to the image's quad bounds.
    pixman_image_composite32(PIXMAN_OP_OVER, src, nullptr, target_, x0, y0, 0, 0, x0, y0, x1 - x0, y1 - y0);
    (void)alpha;
  }

  pixman_image_t* target_;
  int width_, height_;
  // The root pointer serves only as part of the lookup key and is not owned; the pixman image is
  // owned and released in the destructor.
  struct Source {
    platform::ConcreteTexture* root;
    int x, y, w, h;
    pixman_image_t* image;
  };
  std::vector<Source> sources_;
};

// Loads the materials one after another, driving the run loop itself until each reports
// completion. Returns null if any is still pending at the end.
std::shared_ptr<tarvine::AssetManager> loadSamples() {
  auto config = tarvine::ConfigInfo::instance();
  config->loadMaterialUrl = "file://" + sg::materialRoot();
  config->imagePixel = sg::IMAGE_PIXEL;
  tarvine::MxGlobal::initialization();
  tarvine::Ticker::init();
  auto assets = std::make_shared<tarvine::AssetManager>();
  int pending = 0;
  // Only a report of exactly 1 counts as finished. Any other value leaves the count alone, so a
  // load that never gets there ends in the timeout.
  auto done = [&pending](double r) {
    if (r == 1) --pending;
  };
  auto wait = [&] {
    // Gives up after 500 rounds of 10, which is 5000 on the manual clock. Each round also lets the
    // loop run briefly for work that the clock does not drive.
    for (int i = 0; i < 5000 && pending > 0; i += 10) {
      platform::RunLoop::main().advance(10);
      platform::RunLoop::main().runUntil([&] { return pending == 0; }, 2);
    }
  };
  for (const char* id : {sg::CHARACTER_IDS[0], sg::CHARACTER_IDS[1], sg::PROP_ID}) {
    ++pending;
    tarvine::BundleLoadHelper(assets).load(id, done);
    wait();
  }
  for (const char* id : {sg::LOOPED_ACTION_ID, sg::FINAL_ACTION_ID}) {
    ++pending;
    tarvine::AnimLoadHelper(assets).load(id, done);
    wait();
  }
  ++pending;
  tarvine::SceneLoadHelper(assets).load(sg::SCENE_TEMPLATE_ID, done);
  wait();
  return pending == 0 ? assets : nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  // At least 10 frames are measured. An argument that is not a number reads as 0 and so also gives
  // 10.
  const int frames = argc > 1 ? std::max(10, std::atoi(argv[1])) : 300;
  // Set before loading, so the loop's time moves only when it is advanced by hand.
  platform::RunLoop::main().useManualClock(0);
  platform::Capabilities::setDebugger(false);
  // Trace output is muted during the run so that writing it does not add to the timings. The
  // former sink is kept and put back at the end.
  auto quiet = platform::setTraceSink([](const std::string&) {});
  tarvine::Properties::setValue("logger.level", Value("Warn"));
  platform::NativeApplication::nativeApplication()->reset();
  tarvine::StorageManager::instance().setEnabled(false);
  auto nativeStage = std::make_shared<platform::classic::Stage>(750, 1334);
  auto sceneGraph = std::make_shared<platform::SceneGraph>(nativeStage, platform::Rectangle(0, 0, 750, 1334));
  sceneGraph->makeCurrent();
  auto assets = loadSamples();
  if (!assets) {
    std::fprintf(stderr, "the sample materials did not load from %s\n", sg::materialRoot().c_str());
    return 1;
  }

  // The scene template on its own stage size (854 x 480) shown in the
  // 640 x 360 frame: its colour, the camera's place and the background pieces
  // as the editor places them (the first as the background image).
  auto stage = std::make_shared<platform::Stage>(640, 360, 0x000000);
  stage->stop();
  auto info = assets->getSceneInfo(sg::SCENE_TEMPLATE_ID);
  auto scene = tarvine::MxScene::defaultScene(assets, info->color);
  scene->setWidth(info->stageWidth);
  scene->setHeight(info->stageHeight);
  auto frame = std::make_shared<platform::Sprite>();
  // The scene keeps its own coordinates and a parent sprite scales it to the frame. The axes scale
  // separately, because the template's proportions are not exactly those of the frame.
  frame->setScaleX(640 / info->stageWidth);
  frame->setScaleY(360 / info->stageHeight);
  frame->addChild(scene->display());
  stage->addChild(frame);
  auto camera = tarvine::MxCamera::instance();
  camera->resize(info->stageWidth, info->stageHeight);
  // A template without a camera map keeps the camera as the resize left it.
  if (info->camera.isMap()) {
    camera->focalTo(info->camera.get("focal").toNumber(), 0);
    camera->moveTo(info->camera.get("x").toNumber(), info->camera.get("y").toNumber(), info->camera.get("z").toNumber(), 0);
  }
  Value entries = info->getBundleInfos();
  for (size_t k = 0; k < entries.length(); ++k) {
    Value e = entries.at(k);
    auto piece = tarvine::MxBasic::create<tarvine::Background>(assets);
    piece->setId(tarvine::JsonField::text(e.get("id")));
    piece->facing(e.get("facing").toInt32());
    const double x = e.get("x").toNumber(), y = e.get("y").toNumber() - 0.3, z = e.get("z").toNumber();
    const double s = 0.6 * e.get("scale").toNumber();
    if (k == 0)
      scene->addBackgroundImage(Value(piece), x, y, z, s, info->id);
    else
      scene->addBackground(Value(piece), x, y, z, s, info->id);
  }
  // Ten characters across the stage, each playing an action.
  std::vector<std::shared_ptr<tarvine::MxBundle>> characters;
  for (int i = 0; i < 10; ++i) {
    // Character 4 takes the first sample id, x = 340 / 600 and y = 110 / 600, with depth 0. The
    // differing cycles of three and four vary the rows and depths.
    auto b = scene->addBundle(Value(sg::CHARACTER_IDS[i % 2]), (20 + 80 * i) / 600.0, (60 + 50 * (i % 3)) / 600.0,
                              0.1 * (i % 4), 0.5);
    // Steps of 45 degrees show all eight directions; character 8 comes back to 0.
    b->facing((i * 45) % 360);
    characters.push_back(b);
  }
  auto play = [&](int i) {
    // Characters 2, 5 and 8 play the final action, which the frame loop restarts. The others play
    // the looped one and are started only once.
    characters[i]->play(tarvine::Text(i % 3 == 2 ? sg::FINAL_ACTION_ID : sg::LOOPED_ACTION_ID));
  };
  for (int i = 0; i < 10; ++i) play(i);

  const double dt = 1.0 / 60;
  auto target = platform::BitmapData::create(640, 360, true, 0);
  auto bare = platform::BitmapData::create(640, 360, true, 0);
  BarePixman baseline(*bare);
  std::vector<double> pose, draw, base;
  // The first 60 frames run unmeasured, so work done only once, such as building the baseline's
  // source images, stays out of the results. The restart falls on -60, 0, 60 and so on, so
  // measuring begins with a fresh start.
  for (int f = -60; f < frames; ++f) {
    // The lifts start again every second, so every character keeps playing.
    if (f % 60 == 0)
      for (int i = 2; i < 10; i += 3) play(i);
    // The clock starts after any restart, which keeps that cost out of the posing time.
    auto t0 = Clock::now();
    // All four phases run before either renderer, so both draw the same finished pose. Each gets
    // the fixed step of 1/60 second, whatever the real speed, which keeps the poses equal from run
    // to run.
    scene->preUpdate(dt);
    scene->update(dt);
    scene->postUpdate(dt);
    scene->draw(dt);
    auto t1 = Clock::now();
    stage->drawToBitmapData(target, false);
    auto t2 = Clock::now();
    // Runs on the same stage right after the platform renderer, so both are timed under nearly the
    // same machine conditions.
    baseline.draw(*stage);
    auto t3 = Clock::now();
    if (f < 0) continue;  // warming up
    pose.push_back(ms(t1 - t0));
    draw.push_back(ms(t2 - t1));
    base.push_back(ms(t3 - t2));
  }
  // CHARACTER_BENCH_PICTURES=folder writes the last frame of both renderers, for a look.
  if (const char* folder = std::getenv("CHARACTER_BENCH_PICTURES")) {
    platform::PNGCodec::writeFile(*target, std::string(folder) + "/character-bench.png");
    platform::PNGCodec::writeFile(*bare, std::string(folder) + "/character-bench-bare.png");
  }
  struct rusage usage {};
  // Linux reports the peak in KiB, hence the division by 1024 below. It covers the whole process,
  // with loading and both renderers included.
  getrusage(RUSAGE_SELF, &usage);
  int images = 0;
  for (const auto& b : characters) images += b->length();
  std::printf("character bench: %d frames of 640x360, 10 characters (%d parts and props) and %zu background pieces\n",
              frames, images, entries.length());
  std::printf("posing   median %.3f ms  mean %.3f ms\n", median(pose), mean(pose));
  std::printf("drawing  median %.3f ms  mean %.3f ms\n", median(draw), mean(draw));
  std::printf("bare     median %.3f ms  mean %.3f ms\n", median(base), mean(base));
  // The ratios use medians, so a few slow frames hardly move them, while the means printed above
  // do show such frames.
  std::printf("posing / drawing = %.3f (target <= 0.3)\n", median(pose) / median(draw));
  std::printf("drawing / bare renderer = %.3f (target <= 1.2)\n", median(draw) / median(base));
  std::printf("peak memory %.1f MiB\n", usage.ru_maxrss / 1024.0);
  platform::setTraceSink(quiet);
  return 0;
}
