/*
 * Checks that a list of needed sources counts repeated additions, so an id added twice must be
 * removed twice before it disappears. Bundles are counted per facing, actions per id, and
 * getSources() joins both kinds into one ordered list. The remaining cases pin the form of
 * generated alias names, keep the two helper interfaces abstract at compile time, and fix the
 * numeric result and state codes.
 */
#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <type_traits>

#include "engine/model/NullReferenceError.h"
#include "engine/player/AliasType.h"
#include "engine/player/IAudioHelper.h"
#include "engine/player/IVideoHelper.h"
#include "engine/player/PlayerResult.h"
#include "engine/player/PlayerState.h"
#include "engine/player/SourceList.h"

namespace tarvine {
namespace {

using Ids = std::vector<std::string>;

TEST(SourceList, BundlesKeepTheirFacings) {
  SourceList list;
  list.addBundle("b1", 45);
  list.addBundle("b1", 90);
  list.addBundle("b2", 0);
  list.addBundle("b1", 45);
  EXPECT_EQ(list.getBundlesArray(), (Ids{"b2", "b1"}));
  // 45 was added twice but is reported once.
  EXPECT_EQ(list.getBundleFaces("b1"), (std::vector<int>{45, 90}));

  list.removeBundle("b1", 45);  // one 45 is left, added last
  EXPECT_EQ(list.getBundleFaces("b1"), (std::vector<int>{45, 90}));
  list.removeBundle("b1", 45);
  // By now b1 holds just 90, so removing a facing it lacks must leave the entry in place. Taking
  // away 90 then drops the whole bundle.
  list.removeBundle("b1", 0);
  ASSERT_NE(list.getBundleVo("b1"), nullptr);
  list.removeBundle("b1", 90);
  EXPECT_EQ(list.getBundleVo("b1"), nullptr);
  EXPECT_EQ(list.getBundlesArray(), (Ids{"b2"}));
  // Removing an unknown id does nothing, but asking for its facings throws.
  list.removeBundle("b9", 0);
  EXPECT_THROW(list.getBundleFaces("b9"), NullReferenceError);
}

TEST(SourceList, SourcesListActionsThenBundlesLastFirst) {
  SourceList list;
  for (const char* a : {"a1", "a2", "a1"}) list.addAction(a);
  list.addBundle("b1", 0);
  list.addBundle("b2", 0);
  EXPECT_EQ(list.getActionsArray(), (Ids{"a1", "a2"}));
  EXPECT_EQ(list.getSources(), (Ids{"a1", "a2", "b2", "b1"}));
  // a1 was added twice, so the first removal leaves it listed and the second takes it out.
  list.removeAction("a1");
  EXPECT_EQ(list.getActionsArray(), (Ids{"a1", "a2"}));
  list.removeAction("a1");
  list.removeAction("zz");
  EXPECT_EQ(list.getSources(), (Ids{"a2", "b2", "b1"}));

  // Taken before dispose() to show that an entry still held outside is emptied too.
  auto vo = list.getBundleVo("b1");
  list.dispose();
  EXPECT_TRUE(list.getSources().empty());
  EXPECT_EQ(vo->id(), "");
  EXPECT_TRUE(vo->isEmpty());
}

TEST(AliasType, KindAndUniqueName) {
  const std::string a = AliasType::createAlias(AliasType::SCENE_ITEM);
  EXPECT_EQ(AliasType::getType(a), "G");
  EXPECT_GT(a.size(), 1u);
  for (char c : a.substr(1)) EXPECT_TRUE((c >= '0' && c <= '9') || (c >= 'a' && c <= 'p')) << a;
  std::set<std::string> names;
  for (int i = 0; i < 50; ++i) names.insert(AliasType::createAlias(AliasType::BODY));
  EXPECT_GT(names.size(), 1u);
  EXPECT_EQ(AliasType::getType(""), "");
  // The kind is the first character, not the first byte: 角 takes three bytes in UTF-8.
  EXPECT_EQ(AliasType::getType("角色1"), "角");
}

static_assert(std::is_abstract_v<IVideoHelper> && std::is_abstract_v<IAudioHelper>);

TEST(PlayerCodes, ResultAndStateValues) {
  EXPECT_EQ(PlayerState::RECORD_PREVIEW, 4);
  const int codes[] = {PlayerResult::OK,
                       PlayerResult::NET_ERROR,
                       PlayerResult::UPLOAD_EMPTY,
                       PlayerResult::UPLOAD_NET_ERROR,
                       PlayerResult::UPLOAD_SCRIPT_ERROR,
                       PlayerResult::PUBLISH_EMPTY,
                       PlayerResult::PUBLISH_FAILED};
  EXPECT_EQ(std::vector<int>(std::begin(codes), std::end(codes)),
            (std::vector<int>{0, 10, 1001, 1002, 1003, 2001, 2002}));
}

}  // namespace
}  // namespace tarvine
