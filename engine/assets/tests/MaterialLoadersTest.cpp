// The material loaders against the sample materials on the loopback server.

#include <gtest/gtest.h>

#include "engine/assets/AnimLoadHelper.h"
#include "engine/assets/AudioLoadHelper.h"
#include "platform/runtime/Sound.h"
#include "engine/assets/BundleLoadHelper.h"
#include "engine/assets/ResUtils.h"
#include "engine/assets/SceneLoadHelper.h"
#include "engine/assets/ScriptLoadHelper.h"
#include "engine/assets/tests/AssetsTestSupport.h"
#include "engine/foundation/Json.h"
#include "engine/model/MergeFileItem.h"

using platform::ByteArray;
using platform::Value;
using tarvine::AssetManager;
using tarvine::StorageManager;
using tools::LoopbackServer;
namespace sg = samplegen;

namespace {
class MaterialLoadersTest : public assets_test::MaterialFixture {};

// The first sample character, 200000000000000000001. Its folder is the 20/0000/0000/0000/0000/001/
// that the URL test spells out.
const char* kCharacter = sg::CHARACTER_IDS[0];
}  // namespace

TEST_F(MaterialLoadersTest, UrlsAndNamesFollowTheIdToFolderRule) {
  // The id is cut into pieces of 2, 4, 4, 4 and 4 characters and a rest, each followed by a slash.
  // The 21 characters here leave a rest of 3.
  EXPECT_EQ(AssetManager::convertIdToUrl("abcdefghijklmnopqrstu", "R"), "R/ab/cdef/ghij/klmn/opqr/stu/");
  // A short id keeps all its separators: the pieces that have run out are empty, so the number of
  // slashes stays at seven.
  EXPECT_EQ(AssetManager::convertIdToUrl("abcdef", "R"), "R/ab/cdef/////");
  EXPECT_EQ(AssetManager::convertIdToUrl("900000000000000000000", "base"),
            "base/90/0000/0000/0000/0000/000/");
  std::string base = url("/material/20/0000/0000/0000/0000/001/");
  EXPECT_EQ(tarvine::BundleLoadHelper::blockUrl(kCharacter), base + "c.z");
  // The pixel size is read from the shared configuration at the time of the call, so changing it
  // here changes the names made below.
  tarvine::ConfigInfo::instance()->imagePixel = 300;
  // The facing is padded to three digits and the pixel size to four: 45 and 300 give 0450300, and
  // 5 and 600 give 0050600 further down.
  EXPECT_EQ(tarvine::BundleLoadHelper::atlasName(kCharacter, 45),
            std::string(kCharacter) + "_0450300.xmlpng");
  EXPECT_EQ(tarvine::BundleLoadHelper::atlasUrl(kCharacter, 45), base + "00/0450300_0.png");
  tarvine::ConfigInfo::instance()->imagePixel = 600;
  EXPECT_EQ(tarvine::BundleLoadHelper::atlasName(kCharacter, 5), std::string(kCharacter) + "_0050600.xmlpng");
  EXPECT_EQ(tarvine::ResUtils::getBgMusicUrl(sg::MUSIC_ID), url("/material/") + sg::musicPath(sg::MUSIC_ID));
  EXPECT_EQ(tarvine::ResUtils::getDubUrl(sg::FILM_ID, sg::VOICE_OVER_ID, "0900"),
            url("/material/") + sg::voiceOverPath(sg::FILM_ID, sg::VOICE_OVER_ID));
  EXPECT_EQ(tarvine::ResUtils::getDubFullName("x"), "x_0600.mp3");
  // An id becomes part of a URL path, so anything that could change the path is refused: an empty
  // id, dot segments, percent escapes, spaces, slashes, a query and bytes outside ASCII. The URL
  // functions answer with an empty string for such an id and build nothing from it.
  for (const char* bad : {"", "../../etc", "20%2F..", "a b", "20/00", "id?x=1", "\xe4\xb8\xad"}) {
    EXPECT_FALSE(tarvine::ResUtils::isMaterialId(bad)) << bad;
    EXPECT_EQ(tarvine::ResUtils::getBgMusicUrl(bad), "") << bad;
    // The film id is good here, so this shows that the second id is checked as well.
    EXPECT_EQ(tarvine::ResUtils::getDubUrl(sg::FILM_ID, bad), "") << bad;
  }
}

// Follows a character from the empty store to a complete record: one block file, one atlas per
// facing, and the parts rebuilt from the atlases. A second load then has to be answered from
// memory.
TEST_F(MaterialLoadersTest, ACharacterLoadsItsRecordAtlasesPerFacingAndRebuiltParts) {
  tarvine::BundleLoadHelper loader(assets);
  std::vector<double> reports;
  ASSERT_TRUE(loadAll([&](auto onProgress) { loader.load(kCharacter, onProgress); }, &reports));
  // The end may be reported only once, although several files finish on the way to it.
  EXPECT_EQ(std::count(reports.begin(), reports.end(), 1.0), 1);
  auto info = assets->getBundleInfo(kCharacter);
  ASSERT_TRUE(info);
  EXPECT_EQ(info->id, kCharacter);
  for (int facing : sg::FACINGS) {
    auto atlas = assets->getBundleTextureAtlas(sg::facingAtlasName(kCharacter, facing));
    ASSERT_TRUE(atlas) << facing;
    // Frame names begin with their facing, as in "45#", so this shows that the atlas belongs to
    // the facing it is filed under.
    EXPECT_FALSE(atlas->getNames(std::to_string(facing) + "#").empty()) << facing;
    EXPECT_TRUE(atlas->texture());
  }
  // The part records come from the atlases, one per part alias, with every facing.
  ASSERT_EQ(info->partInfos.size(), sg::PART_ALIASES.size());
  // Each part gathers its facings from all the atlases. A smaller number would mean that one atlas
  // was not merged.
  for (const auto& part : info->partInfos) EXPECT_EQ(part->facings.size(), sg::FACINGS.size());
  EXPECT_FALSE(assets->isLoading());
  // Six files, three at a time.
  EXPECT_EQ(server.requests().size(), 1u + sg::FACINGS.size());
  // The upper bound is on requests open at the same moment, as the server saw them.
  EXPECT_LE(server.maxInFlight(), 3);

  // Held now: answered at once, nothing fetched.
  int calls = 0;
  // calls is read right after load returns, with no run loop in between, so the answer has to come
  // from within the call.
  loader.load(kCharacter, [&](double r) { calls += r == 1; });
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(server.requests().size(), 1u + sg::FACINGS.size());
}

TEST_F(MaterialLoadersTest, AnActionLoadsOnceAndThenAnswersAtOnce) {
  tarvine::AnimLoadHelper loader(assets);
  std::vector<double> reports;
  ASSERT_TRUE(loadAll([&](auto p) { loader.load(sg::LOOPED_ACTION_ID, p); }, &reports));
  // Reports before the end stay at or below 0.72, and then comes 1. The 1e-9 absorbs
  // floating-point rounding.
  for (double r : reports) EXPECT_TRUE(r == 1 || r <= 0.72 + 1e-9) << r;
  auto anim = assets->getAnimInfo(sg::LOOPED_ACTION_ID);
  ASSERT_TRUE(anim);
  EXPECT_EQ(anim->id, sg::LOOPED_ACTION_ID);
  // An action is filed apart from the characters, so its id must not turn up among the bundles.
  EXPECT_FALSE(assets->getBundleInfo(sg::LOOPED_ACTION_ID));
  std::vector<double> again;
  loader.load(sg::LOOPED_ACTION_ID, [&](double r) { again.push_back(r); });
  // A held action reports 1 once, inside the call and without any lower progress value first.
  EXPECT_EQ(again, std::vector<double>{1});
  EXPECT_EQ(assets->numQueuedAssets(), 0u);
}

// A scene brings in what is placed in it: the characters and the prop, each with only the atlases
// its facings need.
TEST_F(MaterialLoadersTest, ASceneLoadsEveryPlacedCharacterOnceByFoldedFacing) {
  tarvine::SceneLoadHelper loader(assets);
  ASSERT_TRUE(loadAll([&](auto p) { loader.load(sg::SCENE_TEMPLATE_ID, p); }));
  ASSERT_TRUE(assets->getSceneInfo(sg::SCENE_TEMPLATE_ID));
  for (const char* id : {sg::CHARACTER_IDS[0], sg::CHARACTER_IDS[1], sg::PROP_ID})
    EXPECT_TRUE(assets->getBundleInfo(id));
  // The second character faces 270, which is drawn from the atlas of 90.
  EXPECT_TRUE(assets->getBundleTextureAtlas(sg::facingAtlasName(sg::CHARACTER_IDS[0], 90)));
  EXPECT_TRUE(assets->getBundleTextureAtlas(sg::facingAtlasName(sg::CHARACTER_IDS[1], 90)));
  EXPECT_TRUE(assets->getBundleTextureAtlas(sg::facingAtlasName(sg::PROP_ID, 0)));
  // Only facings in use are loaded, and the second character does not use 0.
  EXPECT_FALSE(assets->getBundleTextureAtlas(sg::facingAtlasName(sg::CHARACTER_IDS[1], 0)));
  // Counts requests in the atlas folder of id 200000000000000000002. One request means that one
  // atlas was fetched, and only once.
  EXPECT_EQ(server.countRequests("/material/20/0000/0000/0000/0000/002/00/"), 1u);
}

// Three files load at a time: a character's atlas may be in before its
// record. Its facing still reaches the record once the record comes.
TEST_F(MaterialLoadersTest, AnAtlasInBeforeItsRecordIsMergedWhenTheRecordComes) {
  const std::string block = tarvine::BundleLoadHelper::blockUrl(kCharacter);
  // Cuts off the scheme and host, because the server is told which requests to hold by path.
  const std::string blockPath = block.substr(block.find("/material/"));
  // Must come before the queue starts, or the record could arrive first and the order under test
  // would not occur.
  server.holdRequests(blockPath);
  tarvine::BundleLoadHelper loader(assets);
  const int facing = sg::FACINGS[0];
  loader.enqueue(kCharacter, {facing});
  auto done = std::make_shared<bool>(false);
  // Once true, the flag stays true, whatever is reported after the end.
  loader.loadQueue([done](double r) { *done = *done || r == 1; });
  const std::string atlasName = tarvine::BundleLoadHelper::atlasName(kCharacter, facing);
  ASSERT_TRUE(advanceUntil([&] { return assets->getBundleTextureAtlas(atlasName) != nullptr; }, 5000));
  // Confirms the order: the atlas is in while the record is still held back at the server.
  EXPECT_FALSE(assets->getBundleInfo(kCharacter));
  server.releaseHeld();
  ASSERT_TRUE(advanceUntil([&] { return *done; }, 5000));
  auto info = assets->getBundleInfo(kCharacter);
  ASSERT_TRUE(info);
  ASSERT_EQ(info->partInfos.size(), sg::PART_ALIASES.size());
  // Only one facing was queued, so each part has exactly one. Zero would mean that the early atlas
  // was lost when the record came.
  for (const auto& part : info->partInfos) EXPECT_EQ(part->facings.size(), 1u);
  // The text says that no matching configuration file was found. An atlas that arrives early is a
  // normal case and must not be traced as that failure.
  for (const auto& line : *traced) EXPECT_EQ(line.find("没找到对应的配置文件"), std::string::npos) << line;
}

TEST_F(MaterialLoadersTest, MusicAndVoiceOverBytesLoad) {
  tarvine::AudioLoadHelper audio(assets);
  // One entry per answer: the id that came back and whether bytes came with it.
  std::vector<std::pair<std::string, bool>> answers;
  Value onComplete = Value::function([&](const platform::ValueList& a) {
    answers.emplace_back(a[0].toString(), a[1].isBytes());
    return Value();
  });
  // An empty id is answered inside the call, without bytes, so a caller waiting for the callback
  // is not left hanging.
  audio.getBgMusicBytes("", "0600", onComplete);
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_FALSE(answers[0].second);
  audio.getBgMusicBytes(sg::MUSIC_ID, "0600", onComplete);
  // Looks at the last answer, because the failed one from the empty id is still first in the list.
  ASSERT_TRUE(advanceUntil([&] { return !answers.empty() && answers.back().second; }));
  EXPECT_EQ(answers.back().first, sg::MUSIC_ID);
  // Measures the data as an MP3, which is a stronger check than a length above zero.
  EXPECT_GT(platform::Sound::mp3Length(assets->getSoundByteArray(sg::MUSIC_ID)->data(),
                                       assets->getSoundByteArray(sg::MUSIC_ID)->length()),
            1000);
  answers.clear();
  audio.getBgMusicBytes(sg::MUSIC_ID, "0600", onComplete);  // held: at once
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_TRUE(answers[0].second);

  // A voice-over is queued by its full name and URL, as the film document does.
  std::string dubName = tarvine::ResUtils::getDubFullName(sg::VOICE_OVER_ID);
  // The full name, with its _0600.mp3 ending, is also the key under which the bytes are looked up
  // afterwards.
  assets->enqueue(Value::map({{"name", Value(dubName)},
                              {"url", Value(tarvine::ResUtils::getDubUrl(sg::FILM_ID, sg::VOICE_OVER_ID))}}));
  ASSERT_TRUE(loadAll([&](auto p) { assets->loadQueue(p); }));
  ASSERT_TRUE(assets->getSoundByteArray(dubName));
}

// Each helper must end a refused load itself, inside the call, because no reply will ever come to
// end it.
TEST_F(MaterialLoadersTest, RefusedIdsNeverReachTheNetwork) {
  for (const char* bad : {"../secret", "20/0000", "a%2f"}) {
    int done = 0;
    tarvine::AnimLoadHelper(assets).load(bad, [&](double r) { done += r == 1; });
    tarvine::BundleLoadHelper(assets).load(bad, [&](double r) { done += r == 1; });
    tarvine::SceneLoadHelper(assets).load(bad, [&](double r) { done += r == 1; });
    // The three loaders share one counter, so 3 means that each reported its end once.
    EXPECT_EQ(done, 3) << bad;
    Value none = Value::function([&](const platform::ValueList& a) {
      // Adds 1 when the bytes are null, which makes the audio answer the fourth end.
      done += a[1].isNull();
      return Value();
    });
    tarvine::AudioLoadHelper(assets).getBgMusicBytes(bad, "0600", none);
    EXPECT_EQ(done, 4) << bad;
  }
  EXPECT_EQ(assets->numQueuedAssets(), 0u);
  // Gives a delayed request time to go out before the server's log is checked.
  platform::RunLoop::main().advance(200);
  EXPECT_TRUE(server.requests().empty());
}

// Fills the cache through one asset manager, stops the server, and repeats the same loads through
// a second one that holds nothing yet.
TEST_F(MaterialLoadersTest, ASecondLoadWorksFromTheCacheWithTheServerStopped) {
  ASSERT_TRUE(loadAll([&](auto p) { tarvine::SceneLoadHelper(assets).load(sg::SCENE_TEMPLATE_ID, p); }));
  ASSERT_TRUE(loadAll([&](auto p) { tarvine::AnimLoadHelper(assets).load(sg::FINAL_ACTION_ID, p); }));
  tarvine::AudioLoadHelper(assets).getBgMusicBytes(sg::MUSIC_ID, "0600",
                                                   Value::function([](auto&) { return Value(); }));
  ASSERT_TRUE(advanceUntil([&] { return assets->getSoundByteArray(sg::MUSIC_ID) != nullptr; }));
  // Pending cache writes are finished before the server goes away and the second manager starts to
  // read.
  StorageManager::instance().flush();
  size_t fetched = server.requests().size();
  server.stop();

  // A new manager has no assets in memory, so whatever it gets must come from the storage shared
  // by both.
  auto fresh = std::make_shared<AssetManager>();
  ASSERT_TRUE(loadAll([&](auto p) { tarvine::SceneLoadHelper(fresh).load(sg::SCENE_TEMPLATE_ID, p); }));
  ASSERT_TRUE(loadAll([&](auto p) { tarvine::AnimLoadHelper(fresh).load(sg::FINAL_ACTION_ID, p); }));
  bool music = false;
  tarvine::AudioLoadHelper(fresh).getBgMusicBytes(sg::MUSIC_ID, "0600",
                                                  Value::function([&](const platform::ValueList& a) {
                                                    music = music || a[1].isBytes();
                                                    return Value();
                                                  }));
  ASSERT_TRUE(advanceUntil([&] { return music; }));
  EXPECT_TRUE(fresh->getSceneInfo(sg::SCENE_TEMPLATE_ID));
  EXPECT_TRUE(fresh->getAnimInfo(sg::FINAL_ACTION_ID));
  // This character was never loaded by name. It comes in through the scene, so its record and
  // atlases must have been cached along with it.
  auto second = fresh->getBundleInfo(sg::CHARACTER_IDS[1]);
  ASSERT_TRUE(second);
  EXPECT_EQ(second->partInfos.size(), sg::PART_ALIASES.size());
  EXPECT_TRUE(fresh->getBundleTextureAtlas(sg::facingAtlasName(sg::CHARACTER_IDS[1], 90)));
  EXPECT_EQ(server.requests().size(), fetched);
  // The fixture does not know this manager, so the test disposes of it itself.
  fresh->dispose();
}

namespace {
// A film container as the film service sends it: header item "0" and a
// play script, the whole container compressed.
std::string filmReply(int timestamp, const std::string& script) {
  // timestamp goes into the header item, where the loader finds it when it decides between a
  // download and a cached copy. The result is binary data carried in a string.
  ByteArray block;
  block.writeBytes(*tarvine::MergeFileItem::writeBytes(
      "0",
      Value(R"({"id":"900000000000000000001","url":"","token":"","timestamp":)" + std::to_string(timestamp) +
            "}"),
      false));
  block.writeBytes(*tarvine::MergeFileItem::writeBytes("script", Value(script), false));
  // Comes after both items are written, since the container is compressed as a whole and not item
  // by item.
  block.compress();
  return block.toString();
}

// A missing item and an item without content both give an empty string, so a comparison fails
// cleanly and no null pointer is followed.
std::string itemText(const tarvine::MergeFileBlockRef& block, const std::string& id) {
  auto item = block->getFileBlock(id);
  return item && item->content ? item->content->toString() : std::string();
}
}  // namespace

// Runs the film loader through its outcomes: opened and cached, a newer copy preferred, a service
// error, an HTTP error, unreadable content and a refused id. Each load must end in exactly one of
// its two callbacks.
TEST_F(MaterialLoadersTest, AFilmIsOpenedCachedAndItsFailuresReported) {
  std::string reply = filmReply(0, "S 1");
  // The handler refers to reply and does not copy it, so assigning to reply later changes what
  // /film serves next.
  server.route("GET", "/film", [&](const LoopbackServer::Request&) {
    return LoopbackServer::Reply{200, "application/octet-stream", reply, {}};
  });
  server.route("GET", "/film-error", [](const LoopbackServer::Request&) {
    return LoopbackServer::Reply{200, "application/json", R"({"errId":3,"errMsg":"no such film"})", {}};
  });
  // An errId of 0 is no error, but the body is no film container either, so the loader has to
  // report the film as unreadable.
  server.route("GET", "/film-ok-json", [](const LoopbackServer::Request&) {
    return LoopbackServer::Reply{200, "application/json", R"({"errId":0})", {}};
  });
  server.route("GET", "/film-junk", [](const LoopbackServer::Request&) {
    return LoopbackServer::Reply{200, "application/octet-stream", "junk", {}};
  });
  server.setFault("/film-missing", LoopbackServer::Fault::NotFound);
  tarvine::ScriptLoadHelper loader(assets);
  struct Outcome {
    tarvine::MergeFileBlockRef block;
    Value error;
    int calls = 0;
  };
  // Both callbacks raise the same counter. A count of 1 therefore rules out a second call and also
  // a success followed by an error.
  auto load = [&](const std::string& path, const std::string& id = sg::FILM_ID) {
    auto out = std::make_shared<Outcome>();
    loader.load(
        url(path), id, Value(),
        [out](const tarvine::MergeFileBlockRef& b, bool) { out->block = b, ++out->calls; },
        [out](const Value& e) { out->error = e, ++out->calls; });
    EXPECT_TRUE(advanceUntil([&] { return out->calls > 0; })) << path;
    // Leaves time for a second callback before the count is checked.
    platform::RunLoop::main().advance(200);
    EXPECT_EQ(out->calls, 1) << path;
    return out;
  };
  auto ok = load("/film");
  ASSERT_TRUE(ok->block);
  EXPECT_EQ(itemText(ok->block, "script"), "S 1");
  auto cached = StorageManager::instance().getByteArray(sg::FILM_ID, "script");
  ASSERT_TRUE(cached);

  // A newer cached copy wins over an older download.
  reply = filmReply(5, "S 2");
  EXPECT_EQ(itemText(load("/film")->block, "script"), "S 2");
  reply = filmReply(1, "S 3");
  // The download now has timestamp 1 and the cached copy has 5, so the answer stays "S 2" although
  // the server sent "S 3".
  EXPECT_EQ(itemText(load("/film")->block, "script"), "S 2");

  // An error in a 200 reply keeps the id the service gave, here 3. The missing film below gets the
  // HTTP status as its id.
  EXPECT_EQ(load("/film-error")->error.get("errId").toInt32(), 3);
  EXPECT_EQ(load("/film-missing")->error.get("errId").toInt32(), 404);
  EXPECT_EQ(load("/film-ok-json")->error.get("errId").toInt32(),
            tarvine::ScriptLoadHelper::ERROR_FILM_UNREADABLE_ID);
  EXPECT_EQ(load("/film-junk")->error.get("errId").toInt32(),
            tarvine::ScriptLoadHelper::ERROR_FILM_UNREADABLE_ID);
  size_t before = server.requests().size();
  // The id is checked before anything is sent, so the request count stays the same although /film
  // itself would answer.
  EXPECT_EQ(load("/film", "../x")->error.get("errId").toInt32(),
            tarvine::ScriptLoadHelper::ERROR_FILM_UNREADABLE_ID);
  EXPECT_EQ(server.requests().size(), before);
}

// The limit is 32 characters: 32 is accepted and 33 refused. An accepted id must also come back
// whole from a container item.
TEST(MaterialIdTest, AnIdIsAcceptedOnlyWhenAContainerItemHoldsItWhole) {
  struct Case {
    size_t length;
    bool accepted;
  };
  const Case cases[] = {{1, true}, {21, true}, {31, true}, {32, true}, {33, false}, {48, false}, {64, false},
                        {65, false}};
  for (const auto& c : cases) {
    // Builds an id of the wanted length from "93" and sevens: length 21 gives 93 and 19 sevens.
    // Length 1 still starts as "93", which the resize below cuts to "9".
    std::string id = "93" + std::string(c.length - std::min<size_t>(c.length, 2), '7');
    id.resize(c.length);
    SCOPED_TRACE(id);
    EXPECT_EQ(tarvine::ResUtils::isMaterialId(id), c.accepted);
    if (!c.accepted) continue;
    // What is accepted survives a container item unchanged.
    tarvine::MergeFileItem item;
    auto bytes = tarvine::MergeFileItem::writeBytes(id, platform::Value("x"), false);
    // Goes back to the start, so that the item is read from its first byte.
    bytes->setPosition(0);
    item.readBytes(*bytes, false);
    EXPECT_EQ(item.id, id);
  }
}
