// Rendering cost of a typical frame: a 640x360 stage with 50 rotated,
// textured quads (images from one atlas texture) drawn into a bitmap.

#include <benchmark/benchmark.h>

#include "platform/scene/Image.h"
#include "platform/scene/Stage.h"
#include "platform/scene/TextureAtlas.h"

using namespace platform;

namespace {

void BM_Render50RotatedTexturedQuads(benchmark::State& state) {
  BitmapData pixels(256, 256, true, 0);
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      pixels.fillRect(Rectangle(i * 64, j * 64, 64, 64),
                      0xFF000000u | ((i * 60) << 16) | ((j * 60) << 8) | 0x80);
  auto atlas = std::make_shared<TextureAtlas>(Texture::fromBitmapData(pixels));
  for (int k = 0; k < 16; ++k)
    atlas->addRegion("r" + std::to_string(k), Rectangle((k % 4) * 64, (k / 4) * 64, 64, 64));

  auto stage = std::make_shared<Stage>(640, 360, 0x203040);
  stage->stop();  // frames are drawn by hand here
  for (int n = 0; n < 50; ++n) {
    auto img = std::make_shared<Image>(atlas->getTexture("r" + std::to_string(n % 16)));
    img->setPivotX(32);
    img->setPivotY(32);
    img->setPosition(40 + (n % 10) * 62, 40 + (n / 10) * 70);
    img->setRotation(0.1 + n * 0.37);
    img->setScaleX(0.8 + (n % 3) * 0.2);
    img->setScaleY(0.8 + (n % 3) * 0.2);
    stage->addChild(img);
  }
  auto frame = BitmapData::create(640, 360, true, 0);
  for (auto _ : state) {
    stage->drawToBitmapData(frame, false);
    benchmark::DoNotOptimize(frame->data());
  }
  state.SetItemsProcessed(state.iterations() * 50);
}
BENCHMARK(BM_Render50RotatedTexturedQuads)->Unit(benchmark::kMillisecond);

}  // namespace
