/*
 * Checks how the asset store keeps, names and loads assets. One fixture calls a bare store
 * directly; the other serves replies from a loopback server, queues URLs and advances the main run
 * loop until a Watch has seen ratio 1, the report that ends a run. Several tests then let more
 * time pass to show that nothing further happens. Fetched assets also land in StorageManager's
 * cache, which separate stores share.
 */
#include <gtest/gtest.h>

#include "engine/assets/AssetFetcher.h"
#include "engine/assets/AssetManager.h"
#include "engine/assets/BundleLoadHelper.h"
#include "engine/assets/tests/AssetsTestSupport.h"
#include "platform/runtime/PNGCodec.h"
#include "platform/scene/TextureAtlas.h"
#include "platform/runtime/URLRequest.h"

using platform::ByteArray;
using platform::Value;
using tarvine::AssetManager;
using tarvine::StorageManager;
using tools::LoopbackServer;
namespace sg = samplegen;

namespace {

class AssetStoreTest : public ::testing::Test {
 protected:
  void SetUp() override { tarvine::Properties::setValue("logger.level", Value("Warn")); }
  AssetManager assets;
};

class AssetQueueTest : public assets_test::MaterialFixture {
 protected:
  // A run's progress reports and how often it ended.
  struct Watch {
    std::vector<double> reports;
    // Counts each report of exactly 1, so a run that ended twice shows as 2 and one that never
    // ended as 0.
    int ends() const { return static_cast<int>(std::count(reports.begin(), reports.end(), 1.0)); }
  };
  // The callback holds the Watch by reference, so the Watch has to outlive the run that reports to
  // it.
  AssetManager::ProgressFn watch(Watch& w) {
    return [&w](double r) { w.reports.push_back(r); };
  }
  void serve(const std::string& path, std::string body, std::string type = "application/octet-stream") {
    server.route("GET", path, [body, type](const LoopbackServer::Request&) {
      return LoopbackServer::Reply{200, type, body, {}};
    });
  }
  std::string png(uint32_t color = 0xFF336699, int w = 4, int h = 2) {
    return platform::PNGCodec::encode(*platform::BitmapData::create(w, h, true, color))->toString();
  }
};

}  // namespace

// Replacing a byte array empties the old one, which is why first ends with length 0, while a
// replaced object is left as it was. Records such as AnimInfo share the object store, so
// getObjectNames lists anim, and the typed getters answer only for their own type.
TEST_F(AssetStoreTest, StoresReplaceAndReleaseAsTheirKindSays) {
  auto first = ByteArray::fromString("old");
  assets.addByteArray("b", first);
  assets.addByteArray("b", ByteArray::fromString("new"));
  EXPECT_EQ(first->length(), 0u);
  EXPECT_EQ(assets.getByteArray("b")->toString(), "new");

  Value oldObject = Value::map({{"k", Value(1)}});
  assets.addObject("o", oldObject);
  assets.addObject("o", Value(2));
  EXPECT_EQ(oldObject.get("k").toInt32(), 1);

  assets.addAnimInfo("anim", std::make_shared<tarvine::AnimInfo>());
  EXPECT_FALSE(assets.getBundleInfo("anim"));
  EXPECT_TRUE(assets.getAnimInfo("anim"));
  EXPECT_FALSE(assets.getSceneInfo("anim"));

  auto texture = platform::Texture::fromBitmapData(*platform::BitmapData::create(2, 2));
  auto bundleAtlas =
      std::make_shared<tarvine::BundleTextureAtlas>(texture, std::make_shared<tarvine::BundleAtlasInfo>());
  assets.addBundleTextureAtlas("x_0000600.xmlpng", bundleAtlas);
  EXPECT_FALSE(assets.getTextureAtlas("x_0000600.xmlpng"));
  EXPECT_TRUE(assets.getBundleTextureAtlas("x_0000600.xmlpng"));
  EXPECT_FALSE(assets.getTexture("x_0000600.xmlpng"));
  EXPECT_FALSE(assets.playSound("none"));

  for (const char* name : {"b", "C", "a", "B2"}) assets.addObject(name, Value(1));
  // Names sort without regard to case, so B2 stands between b and C, but the prefix is matched
  // with case: b does not bring up B2.
  EXPECT_EQ(assets.getObjectNames(), (std::vector<std::string>{"a", "anim", "b", "B2", "C", "o"}));
  EXPECT_EQ(assets.getObjectNames("b"), (std::vector<std::string>{"b"}));
  assets.clear();
  EXPECT_TRUE(assets.getObjectNames().empty());
  EXPECT_FALSE(assets.getBundleTextureAtlas("x_0000600.xmlpng"));
}

TEST_F(AssetStoreTest, TexturesAreFoundInTheStoreOrInSceneAtlases) {
  auto sheet = platform::Texture::fromBitmapData(*platform::BitmapData::create(8, 8));
  auto atlas = std::make_shared<platform::TextureAtlas>(
      sheet, R"(<TextureAtlas imagePath="s.png"><SubTexture name="Walk" x="0" y="0" width="4" height="4"/>)"
             R"(<SubTexture name="idle" x="4" y="0" width="4" height="4"/></TextureAtlas>)");
  assets.addTextureAtlas("s", atlas);
  assets.addTexture("jump", platform::Texture::fromBitmapData(*platform::BitmapData::create(2, 2)));
  EXPECT_TRUE(assets.getTexture("idle"));
  EXPECT_TRUE(assets.getTexture("jump"));
  EXPECT_FALSE(assets.getTexture("run"));
  EXPECT_EQ(assets.getTextureNames(), (std::vector<std::string>{"idle", "jump", "Walk"}));
  EXPECT_EQ(assets.getTextures("W").size(), 1u);
  EXPECT_EQ(assets.getTextureAtlas("s"), atlas);
}

// A name is the last path segment, percent-decoded, without its query and without the last
// extension only: a/b%20c.png gives b c and x/a.b.png gives a.b. A URL with no last segment, or a
// value that is no URL, throws.
TEST_F(AssetStoreTest, NamesComeFromUrlsAndRecords) {
  EXPECT_EQ(assets.enqueueWithName(Value("a/b%20c.png")), "b c");
  EXPECT_EQ(assets.getName(Value("m/c.z?x=1")), "c");
  EXPECT_EQ(assets.getName(Value("x/a.b.png")), "a.b");
  EXPECT_EQ(assets.getName(Value(std::make_shared<platform::URLRequest>("http://h/p/q.json"))), "q");
  EXPECT_EQ(AssetManager::getExtensionFromUrl("x/a.b.png?v=2"), "png");
  EXPECT_EQ(AssetManager::getExtensionFromUrl("x/list?type=a.b"), std::nullopt);
  EXPECT_THROW(assets.getName(Value("dir/")), std::invalid_argument);
  EXPECT_THROW(assets.getName(Value(3)), std::invalid_argument);
  assets.enqueue(Value::map({{"url", Value("x/c.z")}, {"name", Value("900000000000000000001.b")}}));
  assets.enqueue(Value::map({{"url", Value("x/c.z")}}));
  assets.enqueue(Value::array({Value("p/one.png"), Value("p/two.json")}));
  assets.enqueue(Value(nullptr));
  EXPECT_EQ(assets.numQueuedAssets(), 5u);
  assets.purgeQueue();
  EXPECT_EQ(assets.numQueuedAssets(), 0u);
}

TEST_F(AssetStoreTest, LoadQueueRefusesMisuse) {
  int calls = 0;
  assets.loadQueue([&](double r) { calls += r == 1; });
  EXPECT_EQ(calls, 1);  // empty queue: at once
  EXPECT_FALSE(assets.isLoading());
  EXPECT_THROW(assets.loadQueue(nullptr), std::invalid_argument);
  // The queue needs an entry here, since an empty one finishes without asking for a scene graph.
  // The check below applies only when no scene graph is current.
  assets.enqueueWithName(Value("http://127.0.0.1:9/x.json"));
  if (!platform::SceneGraph::current()) {
    EXPECT_THROW(assets.loadQueue([](double) {}), std::logic_error);
  }
}

// Nine entries share one run, eight of them failing in different ways: HTTP errors, a cut body, a
// stall, and bodies that do not decode. The good entry is queued last, so it loads only if the
// failures give up their places among the three requests allowed at once.
TEST_F(AssetQueueTest, AFailedEntryNeverHoldsUpItsRun) {
  server.setFault("/bad/404", LoopbackServer::Fault::NotFound);
  server.setFault("/bad/500", LoopbackServer::Fault::ServerError);
  server.setFault("/bad/cut", LoopbackServer::Fault::Truncate);
  server.setFault("/bad/stall", LoopbackServer::Fault::Stall);
  serve("/bad/cut/c.z", std::string(20000, 'x'));
  serve("/bad/json.json", "{broken");
  serve("/bad/block.z", "not zlib at all");
  serve("/bad/pic.png", "not a png");
  serve("/bad/atlas.png", "no trailer");
  serve("/ok.json", R"({"fine":true})");
  int ioErrors = 0, parseErrors = 0;
  assets->on("ioError", [&](platform::Event&) { ++ioErrors; });
  assets->on("parseError", [&](platform::Event&) { ++parseErrors; });
  struct Entry {
    const char* name;
    const char* path;
  };
  std::vector<Entry> entries = {{"a404.b", "/bad/404/c.z"}, {"a500.b", "/bad/500/c.z"},
                                {"cut.b", "/bad/cut/c.z"},  {"stall.b", "/bad/stall/c.z"},
                                {"json", "/bad/json.json"}, {"block.b", "/bad/block.z"},
                                {"pic", "/bad/pic.png"},    {"x_0000600.xmlpng", "/bad/atlas.png"},
                                {"ok", "/ok.json"}};
  for (const auto& e : entries) {
    if (std::string(e.name) == "stall.b") {
      // Only the stalled entry waits a short idle time-out.
      auto stalled = std::make_shared<platform::URLRequest>(url(e.path));
      // The stall ends only by time-out, so 400 ms keeps it well inside the 5000 ms the test waits
      // for the end.
      stalled->idleTimeout = 400;
      assets->enqueueWithName(Value(stalled), e.name);
      continue;
    }
    assets->enqueue(Value::map({{"name", Value(e.name)}, {"url", Value(url(e.path))}}));
  }
  Watch w;
  assets->loadQueue(watch(w));
  ASSERT_TRUE(advanceUntil([&] { return w.ends() > 0; }, 5000));
  // Further time passes so that a second end report, from a late time-out for instance, would show
  // up in the count.
  platform::RunLoop::main().advance(500);
  EXPECT_EQ(w.ends(), 1);
  EXPECT_TRUE(assets->getObject("ok").get("fine").truthy());
  EXPECT_EQ(assets->getObjectNames(), std::vector<std::string>{"ok"});
  EXPECT_TRUE(assets->getByteArrayNames().empty());
  EXPECT_TRUE(assets->getTextureNames().empty());
  EXPECT_EQ(ioErrors, 3);  // truncated, stalled, undecodable image
  EXPECT_EQ(parseErrors, 1);
  for (const auto& e : entries) {
    // Only a reply that decoded may enter the cache; a bad one kept there would fail again on
    // later loads without the server being asked.
    bool cached = StorageManager::instance().checkValue(tarvine::AssetFetcher::cacheKey(e.name, url(e.path)));
    EXPECT_EQ(cached, std::string(e.name) == "ok") << e.name;
  }
  EXPECT_FALSE(assets->isLoading());
  EXPECT_LE(server.maxInFlight(), 3);
}

// The three URLs differ in how an image can be recognised: by extension, by extension in capitals,
// and with no extension but an image/png content type. Each must still become a texture when it
// comes from the cache, where no server reply is there to name its type.
TEST_F(AssetQueueTest, ImagesAreTexturesWhetherFetchedOrCached) {
  serve("/img/pic.png", png());
  serve("/img/SHOUT.PNG", png());
  serve("/img/noext", png(), "image/png");
  for (int round = 0; round < 2; ++round) {
    auto store = std::make_shared<AssetManager>();
    store->enqueue(Value::map({{"name", Value("pic")}, {"url", Value(url("/img/pic.png"))}}));
    store->enqueue(Value::map({{"name", Value("shout")}, {"url", Value(url("/img/SHOUT.PNG"))}}));
    store->enqueue(Value::map({{"name", Value("noext")}, {"url", Value(url("/img/noext"))}}));
    Watch w;
    store->loadQueue(watch(w));
    ASSERT_TRUE(advanceUntil([&] { return w.ends() > 0; }));
    for (const char* name : {"pic", "shout", "noext"}) {
      auto texture = store->getTexture(name);
      ASSERT_TRUE(texture) << name << " round " << round;
      EXPECT_EQ(texture->width(), 4);
    }
    store->dispose();
  }
  EXPECT_EQ(server.countRequests("/img/"), 3u);  // the second round came from the cache
}

// Five entries are queued and three requests held, the most in flight at once, so the run is cut
// with three replies outstanding and two entries unstarted. The replies released later must
// neither report to the old callback nor disturb the new run.
TEST_F(AssetQueueTest, CancelEndsOnlyTheRunsUnderWay) {
  server.holdRequests("/slow");
  for (int i = 0; i < 5; ++i) serve("/slow/" + std::to_string(i) + ".json", "[" + std::to_string(i) + "]");
  serve("/quick.json", "[9]");
  for (int i = 0; i < 5; ++i) assets->enqueueWithName(Value(url("/slow/" + std::to_string(i) + ".json")));
  Watch old;
  assets->loadQueue(watch(old));
  ASSERT_TRUE(waitFor([&] { return server.heldCount() == 3; }));
  EXPECT_TRUE(assets->isLoading());
  assets->cancel();
  EXPECT_FALSE(assets->isLoading());
  assets->enqueueWithName(Value(url("/quick.json")));
  Watch fresh;
  assets->loadQueue(watch(fresh));
  server.releaseHeld();
  ASSERT_TRUE(advanceUntil([&] { return fresh.ends() == 1; }));
  platform::RunLoop::main().advance(300);
  // The condition never holds, so this is a plain 100 ms wait in which replies from the cancelled
  // run could still arrive.
  waitFor([] { return false; }, 100);
  EXPECT_EQ(old.ends(), 0);
  EXPECT_EQ(assets->getObject("quick").toJson(), "[9]");
  EXPECT_EQ(server.countRequests("/slow/3"), 0u);  // never started
  EXPECT_FALSE(assets->isLoading());
}

// An XML whose root is TextureAtlas is joined with its image: the sheet leaves the texture store
// and the XML is not kept. Another XML, such as layout, stays available as XML.
TEST_F(AssetQueueTest, AtlasXmlBecomesAnAtlasAndLaterEntriesAreKept) {
  serve("/ui/sheet.png", png(0xFFFF0000, 8, 4));
  serve(
      "/ui/sheet.xml",
      R"(<TextureAtlas imagePath="sheet.png"><SubTexture name="btn" x="0" y="0" width="4" height="4"/></TextureAtlas>)");
  serve("/ui/layout.xml", "<layout/>");
  serve("/late.json", "[1]");
  for (const char* p : {"/ui/sheet.png", "/ui/sheet.xml", "/ui/layout.xml"})
    assets->enqueueWithName(Value(url(p)));
  Watch w;
  assets->loadQueue([&](double r) {
    w.reports.push_back(r);
    // Something queued while the run loads waits for the next run.
    if (w.reports.size() == 1) assets->enqueueWithName(Value(url("/late.json")));
  });
  ASSERT_TRUE(advanceUntil([&] { return w.ends() > 0; }));
  EXPECT_TRUE(assets->getTextureAtlas("sheet"));
  EXPECT_TRUE(assets->getTexture("btn"));
  EXPECT_FALSE(assets->getTexture("sheet"));  // moved into the atlas
  EXPECT_TRUE(assets->getXml("layout"));
  EXPECT_FALSE(assets->getXml("sheet"));
  EXPECT_GT(w.reports.size(), 2u);
  EXPECT_NEAR(w.reports[w.reports.size() - 2], 0.95, 1e-9);  // the one XML step: 0.9 + 0.1 * 1/2
  // The entry queued from the first progress report is still waiting, because a run takes only the
  // entries present when it starts.
  EXPECT_EQ(assets->numQueuedAssets(), 1u);
  EXPECT_FALSE(assets->isLoading());
  Watch next;
  assets->loadQueue(watch(next));
  ASSERT_TRUE(advanceUntil([&] { return next.ends() > 0; }));
  EXPECT_EQ(assets->getObject("late").toJson(), "[1]");
}

// One XML names no image and the other a page file ending in a slash, which has no file name, the
// case in which getName throws in NamesComeFromUrlsAndRecords. Either failure must stay within its
// entry, so the JSON queued after them still loads.
TEST_F(AssetQueueTest, AnAtlasXmlWithoutItsImageIsSkippedAndTheRunEnds) {
  serve("/ui/noimage.xml", R"(<TextureAtlas><SubTexture name="btn" x="0" y="0" width="4" height="4"/></TextureAtlas>)");
  serve("/ui/folderfont.xml", R"(<font><pages><page id="0" file="pages/"/></pages></font>)");
  serve("/ui/after.json", "[2]");
  assets->enqueueWithName(Value(url("/ui/noimage.xml")));
  assets->enqueueWithName(Value(url("/ui/folderfont.xml")));
  assets->enqueueWithName(Value(url("/ui/after.json")));
  Watch w;
  assets->loadQueue(watch(w));
  ASSERT_TRUE(advanceUntil([&] { return w.ends() > 0; }));
  EXPECT_EQ(assets->getObject("after").toJson(), "[2]");
  EXPECT_FALSE(assets->getTexture("btn"));
  EXPECT_FALSE(assets->isLoading());
}

// Loads a plain texture and a character atlas, drops the drawing context and brings it back. With
// two textures lost, the first restore makes the counts 1 of 2 and the second 2 of 2, so
// texturesRestored comes once.
TEST_F(AssetQueueTest, LostTexturesAreReloadedAndReported) {
  serve("/img/pic.png", png(0xFF00FF00));
  tarvine::BundleLoadHelper loader(assets);
  Watch w;
  assets->enqueueWithName(Value(url("/img/pic.png")));
  loader.enqueue(sg::CHARACTER_IDS[0], {0});
  assets->loadQueue(watch(w));
  ASSERT_TRUE(advanceUntil([&] { return w.ends() > 0; }));
  // The character atlas came in the same run as its record, maybe before it: load it again.
  assets->removeTextureAtlas(sg::facingAtlasName(sg::CHARACTER_IDS[0], 0));
  loader.enqueue(sg::CHARACTER_IDS[0], {0});
  Watch w2;
  assets->loadQueue(watch(w2));
  ASSERT_TRUE(advanceUntil([&] { return w2.ends() > 0; }));
  auto info = assets->getBundleInfo(sg::CHARACTER_IDS[0]);
  ASSERT_TRUE(info);
  size_t cells = info->partInfos.at(0)->facings.at(0)->cells.size();

  int restored = 0;
  assets->on("texturesRestored", [&](platform::Event&) { ++restored; });
  server.stop();  // reloads come from the cache
  sceneGraph->loseContext();
  sceneGraph->restoreContext();
  ASSERT_TRUE(advanceUntil([&] { return restored == 1; }));
  EXPECT_EQ(assets->numLostTextures(), 2);
  EXPECT_EQ(assets->numRestoredTextures(), 2);
  // Counts alone would not show that the image came back; the solid green given to png() has to be
  // in the new texture.
  auto pixels = assets->getTexture("pic")->root()->pixels();
  ASSERT_TRUE(pixels);
  EXPECT_EQ(pixels->getPixel32(1, 1), 0xFF00FF00u);
  auto atlas = assets->getBundleTextureAtlas(sg::facingAtlasName(sg::CHARACTER_IDS[0], 0));
  EXPECT_TRUE(atlas->texture()->root()->pixels());
  // Loading the atlas again replaced its facing instead of adding cells twice.
  EXPECT_EQ(info->partInfos.at(0)->facings.at(0)->cells.size(), cells);
  EXPECT_EQ(info->partInfos.at(0)->facings.size(), 1u);
}

// While the application is inactive, finished loads are held: neither the store nor the callback
// sees the asset, though time goes on. activate() delivers them before it returns, so the end is
// counted without another turn of the loop.
TEST_F(AssetQueueTest, CompletionsWaitForTheApplicationToBeActive) {
  serve("/a.json", "[1]");
  assets->enqueueWithName(Value(url("/a.json")));
  Watch w;
  auto app = platform::NativeApplication::nativeApplication();
  assets->loadQueue(watch(w));
  app->deactivate();
  ASSERT_TRUE(advanceUntil([&] { return app->heldCount() > 0; }));
  platform::RunLoop::main().advance(100);
  EXPECT_EQ(w.ends(), 0);
  EXPECT_FALSE(assets->getObject("a").truthy());
  app->activate();
  EXPECT_EQ(w.ends(), 1);
  EXPECT_EQ(assets->getObject("a").toJson(), "[1]");
}

// A function entry is a factory whose result is stored under the name; a value that cannot be
// loaded, here 42, yields null. Both count as done, so the run ends.
TEST_F(AssetQueueTest, FactoriesAndUnsupportedAssetsStillComplete) {
  assets->enqueueWithName(Value::function([](const platform::ValueList&) { return Value("made"); }), "made");
  assets->enqueueWithName(Value(42), "number");
  Watch w;
  assets->loadQueue(watch(w));
  // Even with nothing to fetch, the end comes from a later turn of the loop and not from inside
  // loadQueue, unlike the empty queue, which ends at once.
  EXPECT_EQ(w.ends(), 0);
  platform::RunLoop::main().advance(1);
  EXPECT_EQ(w.ends(), 1);
  EXPECT_EQ(assets->getObject("made").toString(), "made");
  EXPECT_TRUE(assets->getObject("number").isNull());
}
