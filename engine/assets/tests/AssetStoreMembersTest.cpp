// The asset store's smaller members (names into a caller's list, any
// store's keys, the queue, the texture-ready chain), queueing files and
// folders, and the lifetime rule: nothing of a store, a loader or an audio
// player runs once it is gone.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/assets/AssetManager.h"
#include "engine/assets/AudioPlayer.h"
#include "engine/assets/BundleLoadHelper.h"
#include "engine/assets/tests/AssetsTestSupport.h"
#include "platform/runtime/Capabilities.h"
#include "platform/runtime/File.h"
#include "platform/runtime/XML.h"
#include "platform/scene/TextureAtlas.h"

using platform::ByteArray;
using platform::Value;
using tarvine::AssetManager;
namespace fs = std::filesystem;
namespace sg = samplegen;

namespace tarvine {
// Reaches the store's private helpers.
struct AssetManagerProbe {
  // Both handlers are moved into the chain, so the caller's copies are spent unless it passes
  // copies, as the test below does with its named handlers.
  static TextureOptions::ReadyFn prependCallback(TextureOptions::ReadyFn o, TextureOptions::ReadyFn n) {
    return AssetManager::prependCallback(std::move(o), std::move(n));
  }
  static std::optional<std::string> getHttpHeader(const std::vector<platform::URLRequestHeader>& h,
                                                  const std::string& name) {
    return AssetManager::getHttpHeader(h, name);
  }
};
}  // namespace tarvine

namespace {

// A store that shows its protected members.
class OpenStore : public AssetManager {
 public:
  using AssetManager::queue;
  using AssetManager::transformData;
};

// Each call makes a new 2x2 texture, so a test can tell by comparing references whether it got
// back the very one it stored.
platform::TextureRef texture() {
  return platform::Texture::fromBitmapData(*platform::BitmapData::create(2, 2));
}

class AssetStoreMembersTest : public assets_test::MaterialFixture {
 protected:
  // A folder of this test's own under the build's output folder.
  fs::path folder(const std::string& name) {
    fs::path dir = fs::path(ANIMORA_TEST_OUTPUT_DIR) / ("files-" + assets_test::testName()) / name;
    // Files left by an earlier run would turn up in the folder listing and break the exact name
    // checks, so the folder is emptied first; removing a folder that does not exist is no error.
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
  }
  static void write(const fs::path& path, const std::string& text) {
    // Makes the parents too, so a test can write "sub/d.json" without creating "sub" itself.
    fs::create_directories(path.parent_path());
    // The stream is a temporary: it is flushed and closed at the end of this statement, so the
    // file is complete before a store reads it.
    std::ofstream(path, std::ios::binary) << text;
  }
};

}  // namespace

TEST(AssetStoreNamesTest, NamesGoIntoTheCallersListWhichIsSortedWhole) {
  tarvine::Properties::setValue("logger.level", Value("Warn"));
  auto store = std::make_shared<AssetManager>();
  // Added out of order, so a sorted result cannot come from insertion order.
  for (const char* name : {"b", "a2"}) store->addObject(name, Value(1));
  store->addByteArray("bytes", ByteArray::fromString("x"));
  store->addXml("doc", platform::XML::parse("<a/>"));

  std::vector<std::string> result{"Z", "c"};
  std::vector<std::string> returned = store->getObjectNames("", &result);
  // The entries already in the list are sorted along with the new ones, and case is ignored: plain
  // byte order would put "Z" before "a2".
  EXPECT_EQ(result, (std::vector<std::string>{"a2", "b", "c", "Z"}));
  EXPECT_EQ(returned, result);
  std::vector<std::string> more{"zz"};
  // The prefix filters only the store's own names: "zz" does not begin with "by" and still stays
  // in the list.
  EXPECT_EQ(store->getByteArrayNames("by", &more), (std::vector<std::string>{"bytes", "zz"}));
  EXPECT_EQ(store->getXmlNames("d"), std::vector<std::string>{"doc"});
  EXPECT_TRUE(store->getSoundNames("", nullptr).empty());

  // Texture names come from the texture store and every scene-graph atlas.
  auto sheet = platform::Texture::fromBitmapData(*platform::BitmapData::create(8, 8));
  // "walk" is known only as a region of this atlas and is never added as a texture, so finding it
  // below proves the atlases are searched.
  store->addTextureAtlas(
      "s",
      std::make_shared<platform::TextureAtlas>(
          sheet,
          R"(<TextureAtlas imagePath="s.png"><SubTexture name="walk" x="0" y="0" width="4" height="4"/></TextureAtlas>)"));
  auto jump = texture();
  store->addTexture("jump", jump);
  std::vector<std::string> names{"A"};
  EXPECT_EQ(store->getTextureNames("", &names), (std::vector<std::string>{"A", "jump", "walk"}));
  // Textures keep what the list held and append in name order.
  std::vector<AssetManager::TextureRef> textures{nullptr};
  // The null entry stands in for what the caller already held: it must stay at index 0, with
  // "jump" and then "walk" after it.
  store->getTextures("", &textures);
  ASSERT_EQ(textures.size(), 3u);
  EXPECT_EQ(textures[0], nullptr);
  EXPECT_EQ(textures[1], jump);
  EXPECT_EQ(textures[2], store->getTexture("walk"));

  // Any store's keys, by the same rule.
  std::map<std::string, int> any{{"beta", 1}, {"Alpha", 2}, {"gamma", 3}};
  std::vector<std::string> keys{"b0"};
  // The addresses are compared because the helper must return the caller's own list, not a copy of
  // it.
  EXPECT_EQ(&AssetManager::getDictionaryKeys(any, "", keys), &keys);
  EXPECT_EQ(keys, (std::vector<std::string>{"Alpha", "b0", "beta", "gamma"}));
  store->dispose();
}

TEST(AssetStoreNamesTest, QueueTransformAndReadyChain) {
  tarvine::Properties::setValue("logger.level", Value("Warn"));
  auto store = std::make_shared<OpenStore>();
  // An array is taken apart into one queue entry per element, in the array's order.
  store->enqueue(Value::array({Value("p/one.png"), Value("p/two.json")}));
  ASSERT_EQ(store->queue().size(), 2u);
  // The name is derived from the path by dropping folder and extension, so "p/one.png" becomes
  // "one", while the asset keeps the full path.
  EXPECT_EQ(store->queue()[0].name, "one");
  EXPECT_EQ(store->queue()[1].asset.toString(), "p/two.json");
  auto bytes = ByteArray::fromString("abc");
  // By default the bytes come back as the same object, which the pointer comparison shows; the
  // next check shows their content is unchanged too.
  EXPECT_EQ(store->transformData(bytes, "http://h/x.png"), bytes);
  EXPECT_EQ(bytes->toString(), "abc");

  std::vector<std::string> calls;
  tarvine::TextureOptions::ReadyFn older = [&](const platform::TextureRef&) { calls.push_back("old"); };
  tarvine::TextureOptions::ReadyFn newer = [&](const platform::TextureRef&) { calls.push_back("new"); };
  // The second argument runs first: the newer handler is called before the older one. The handlers
  // ignore the texture, so null will do.
  tarvine::AssetManagerProbe::prependCallback(older, newer)(nullptr);
  EXPECT_EQ(calls, (std::vector<std::string>{"new", "old"}));
  calls.clear();
  // With one side empty the other runs alone. Both calls add to the same list, so "new" before
  // "old" here comes from the order of these two lines, not from a chain.
  tarvine::AssetManagerProbe::prependCallback(nullptr, newer)(nullptr);
  tarvine::AssetManagerProbe::prependCallback(older, nullptr)(nullptr);
  EXPECT_EQ(calls, (std::vector<std::string>{"new", "old"}));
  // Two empty handlers give an empty function, so a caller can still test the result before
  // calling it.
  EXPECT_FALSE(tarvine::AssetManagerProbe::prependCallback(nullptr, nullptr));

  // Two entries differ only in case. The lookup for "Content-Type" must give "image/png", the
  // earlier and exactly spelled one, and not "x".
  std::vector<platform::URLRequestHeader> headers{
      {"X-A", "1"}, {"Content-Type", "image/png"}, {"content-type", "x"}};
  EXPECT_EQ(tarvine::AssetManagerProbe::getHttpHeader(headers, "Content-Type"), "image/png");
  // An absent header is nullopt, which a caller can tell from a header with an empty value.
  EXPECT_EQ(tarvine::AssetManagerProbe::getHttpHeader(headers, "X-B"), std::nullopt);
}

TEST_F(AssetStoreMembersTest, FilesAndFoldersAreQueuedByTheirUrls) {
  fs::path dir = folder("in");
  // The space in the name checks that it survives unescaped in both the asset's name and its URL.
  write(dir / "a b.json", R"({"a":1})");
  write(dir / "c.json", "[3]");
  write(dir / ".hidden.json", "[0]");
  write(dir / "sub" / "d.json", "[4]");
  fs::path missing = dir / "gone.json";

  tarvine::Properties::setValue("logger.level", Value("Debug"));
  platform::Capabilities::setDebugger(true);
  auto store = std::make_shared<OpenStore>();
  // A missing path is only logged: it adds no entry, and the folder queued after it is still
  // walked, as the three names below show.
  store->enqueue(Value(std::make_shared<platform::File>(missing.string())));
  store->enqueue(Value(std::make_shared<platform::File>(dir.string())));
  // The flag is set through a static call and would outlast this test. No assertion stands between
  // switching it on and off, so an early return cannot leave it on.
  platform::Capabilities::setDebugger(false);

  std::string missingLine = "File or directory not found: '" + platform::File(missing.string()).url() + "'";
  bool logged = false;
  // Searches within each line, since the logger may put text of its own around the message.
  for (const auto& line : *traced) logged = logged || line.find(missingLine) != std::string::npos;
  EXPECT_TRUE(logged) << missingLine;

  // The listing in name order, hidden files left out, folders walked.
  std::vector<std::string> names;
  for (const auto& e : store->queue()) names.push_back(e.name);
  EXPECT_EQ(names, (std::vector<std::string>{"a b", "c", "d"}));
  EXPECT_EQ(store->queue()[0].asset.toString(),
            "file://" + fs::absolute(dir / "a b.json").lexically_normal().string());

  bool done = false;
  // The flag latches, so a later report below 1 cannot undo it.
  store->loadQueue([&](double r) { done = done || r == 1; });
  ASSERT_TRUE(advanceUntil([&] { return done; }));
  EXPECT_EQ(store->getObject("a b").get("a").toInt32(), 1);
  EXPECT_EQ(store->getObject("d").toJson(), "[4]");
  store->dispose();
}

TEST_F(AssetStoreMembersTest, NothingRunsForAStoreThatIsGone) {
  // Holding starts before the load is queued, so the reply cannot arrive before the store is gone.
  server.holdRequests("/slow");
  server.route("GET", "/slow/x.json", [](const tools::LoopbackServer::Request&) {
    return tools::LoopbackServer::Reply{200, "application/json", "[1]", {}};
  });
  auto store = std::make_shared<AssetManager>();
  // The callback shares ownership of the list, so a late report would still write to live memory
  // and be caught by the last check.
  auto reports = std::make_shared<std::vector<double>>();
  store->enqueueWithName(Value(url("/slow/x.json")));
  store->enqueueWithName(Value::function([](const platform::ValueList&) { return Value(1); }), "made");
  store->loadQueue([reports](double r) { reports->push_back(r); });
  // Waits until the request has really reached the server; dropping the store sooner would not
  // test a load in flight.
  ASSERT_TRUE(waitFor([&] { return server.heldCount() == 1; }));
  std::weak_ptr<AssetManager> gone = store;
  store.reset();
  // Expiry shows that neither the pending request nor the queued function holds a strong reference
  // to the store.
  EXPECT_TRUE(gone.expired());
  server.releaseHeld();
  platform::RunLoop::main().advance(50);
  // The predicate never holds, so this simply runs the loop for 200 ms of real time to let the
  // released reply come in; its result does not matter.
  waitFor([] { return false; }, 200);
  EXPECT_TRUE(reports->empty());
}

TEST_F(AssetStoreMembersTest, ALoaderThatIsGoneStillFinishesItsLoad) {
  // The character step runs after the loader made for the call is gone.
  std::vector<double> reports;
  // The helper is a temporary destroyed when this statement ends, before loadAll moves the clock,
  // so the remaining steps must not depend on it.
  ASSERT_TRUE(
      loadAll([&](auto p) { tarvine::BundleLoadHelper(assets).load(sg::CHARACTER_IDS[0], p); }, &reports));
  auto info = assets->getBundleInfo(sg::CHARACTER_IDS[0]);
  ASSERT_TRUE(info);
  Value facings = info->facings();
  // Guards the at(0) below, which needs at least one facing.
  ASSERT_GT(facings.length(), 0u);
  EXPECT_TRUE(
      assets->getBundleTextureAtlas(sg::facingAtlasName(sg::CHARACTER_IDS[0], facings.at(0).toInt32())));
}

TEST_F(AssetStoreMembersTest, AnAudioPlayerThatIsGoneHearsNothing) {
  auto player = sound::AudioPlayer::create(assets);
  player->setBgMusic(sg::MUSIC_ID);
  player->play(0);  // the music is fetched; its answer comes after the player is gone
  std::weak_ptr<sound::AudioPlayer> gone = player;
  player.reset();
  // The fetch started by play() must not keep the player alive, or its late answer would still
  // reach it.
  EXPECT_TRUE(gone.expired());
  auto app = platform::NativeApplication::nativeApplication();
  app->deactivate();
  app->activate();
  // The fetch itself is not cancelled: the bytes still land in the store. Waiting for them ensures
  // the late answer has had its chance to do harm.
  ASSERT_TRUE(advanceUntil([&] { return assets->getSoundByteArray(sg::MUSIC_ID) != nullptr; }));
  platform::RunLoop::main().advance(100);
  // The application dropped the subscriptions of the player that is gone.
  EXPECT_FALSE(app->hasEventListener(platform::NativeApplication::ACTIVATE));
  EXPECT_FALSE(app->hasEventListener(platform::NativeApplication::DEACTIVATE));
}
