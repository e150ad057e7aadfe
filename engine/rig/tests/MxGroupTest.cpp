// Groups: membership and the display list, lookups, the phases over
// members and the depth order.

#include "engine/rig/MxGroup.h"
#include "engine/rig/tests/RigFixture.h"
#include "platform/scene/Quad.h"
#include "platform/scene/Sprite.h"

using platform::Value;
using rigtest::RigTest;
using tarvine::MxGroup;
using tarvine::MxObject;
using tarvine::MxSprite;

namespace {

// Logs its phases into a shared list.
class Logged : public MxSprite {
 public:
  using MxSprite::MxSprite;
  // The only update phase that still runs the sprite's own code, since update() and postUpdate()
  // below log and nothing else. Animation of a logged member relies on this call.
  void preUpdate(double dt) override {
    log->push_back(name + ".pre");
    MxSprite::preUpdate(dt);
  }
  void update(double) override { log->push_back(name + ".update"); }
  void postUpdate(double) override { log->push_back(name + ".post"); }
  // The base call has to stay: it is in drawing that the display's visible flag is brought in line
  // with exists, which the update test checks.
  void draw(double dt) override {
    log->push_back(name + ".draw");
    MxSprite::draw(dt);
  }
  void finality() override { log->push_back(name + ".finality"); }
  bool isPlaying() const override { return playing; }
  std::string name;
  // Not owned, and dereferenced by each logging phase without a check, so it must be set before
  // the member is driven; the fixture's logged() does that.
  std::vector<std::string>* log = nullptr;
  bool playing = false;
};

// Builds plain or logging members around one empty group. The log is declared before the group and
// so is destroyed after it, which keeps the pointers of logging members valid for as long as the
// group holds them.
class MxGroupTest : public RigTest {
 protected:
  std::shared_ptr<MxSprite> member(double z, const char* alias = nullptr) {
    auto s = make<MxSprite>();
    s->setZ(z);
    if (alias) s->setAlias(tarvine::Text(alias));
    return s;
  }
  std::shared_ptr<Logged> logged(const std::string& name) {
    auto s = make<Logged>();
    s->name = name;
    s->log = &log;
    return s;
  }
  // The members in display order.
  std::vector<MxSprite*> shown(const MxGroup& g) {
    // Walks the display children and finds the member that owns each one. Members that are no
    // sprites and display children without a member leave no entry, so the result can be shorter
    // than either list.
    std::vector<MxSprite*> out;
    auto* c = dynamic_cast<platform::DisplayObjectContainer*>(g.display().get());
    for (const auto& d : c->children())
      for (const auto& m : g.members)
        if (m->asSprite() && m->asSprite()->display() == d) out.push_back(m->asSprite());
    return out;
  }
  std::vector<std::string> log;
  std::shared_ptr<MxGroup> group = make<MxGroup>();
};

TEST_F(MxGroupTest, DepthSortDrawsTheFarthestFirstAndKeepsTiesInMemberOrder) {
  auto a = member(5), b = member(10), c = member(5);
  for (const auto& m : {a, b, c}) group->addChild(m);
  // Depths 5, 10, 5 give b, a, c: the larger z lies farther away and is drawn first, and a stays
  // ahead of c because it was added first.
  group->zSort();
  EXPECT_EQ(shown(*group), (std::vector<MxSprite*>{b.get(), a.get(), c.get()}));
  EXPECT_EQ(group->getChildByIndex(0), b);
  // Indices here follow the display order after the sort; -1 means the last child, and one past
  // the end answers nullptr.
  EXPECT_EQ(group->getChildByIndex(-1), c);
  EXPECT_EQ(group->getChildByIndex(3), nullptr);
  ASSERT_EQ(group->zMembers.size(), 3u);
  EXPECT_EQ(group->zMembers[0], b);
}

TEST_F(MxGroupTest, AMemberThatDoesNotExistKeepsItsPlaceAndTakesNoIndex) {
  auto a = member(1), gone = member(5), c = member(3), d = member(9);
  gone->setExists(false);
  for (const auto& m : {a, gone, c, d}) group->addChild(m);
  group->zSort();
  // The depths are 1, 5, 3, 9. The member that does not exist stays second and a is not carried
  // across it, although d is farther away; only c and d behind it change places.
  EXPECT_EQ(group->zMembers, (std::vector<tarvine::MxObjectRef>{a, gone, d, c}));
  // Display indices are counted over existing members only: a gets 0, d 1 and c 2, which pushes
  // the display of gone to the end.
  EXPECT_EQ(shown(*group), (std::vector<MxSprite*>{a.get(), d.get(), c.get(), gone.get()}));
}

TEST_F(MxGroupTest, MembershipMirrorsOntoTheDisplayList) {
  group->setContext(Value::map({{"scope", 1}}));
  auto a = member(0, "a"), b = member(0, "b");
  // Clears the flag that a new member sets, so the next checks see the effect of addChild() alone.
  group->preUpdate(kFrame);
  EXPECT_FALSE(group->sizeChanged);
  EXPECT_EQ(group->addChild(a), a);
  EXPECT_TRUE(group->sizeChanged);
  group->addChild(a);  // twice: one member, one display child
  group->addChildAt(b, 0);
  EXPECT_EQ(group->length(), 2);
  EXPECT_EQ(shown(*group), (std::vector<MxSprite*>{b.get(), a.get()}));
  EXPECT_EQ(a->parent(), group);
  EXPECT_TRUE(a->context().sameReference(group->context()));
  EXPECT_EQ(group->addChild(nullptr), nullptr);
  EXPECT_THROW(group->addChildAt(member(0), 5), std::out_of_range);

  auto plain = make<tarvine::MxObject>();
  group->addChild(plain);  // not a sprite: no display, but the group's context
  // Two sprites and the plain object: the sprite refused with out_of_range above has not become a
  // member.
  EXPECT_EQ(group->length(), 3);
  EXPECT_TRUE(plain->context().sameReference(group->context()));

  EXPECT_EQ(group->getChildByAlias(tarvine::Text("b")), b);
  EXPECT_EQ(group->getChildByAlias(tarvine::Text("x")), nullptr);
  EXPECT_EQ(group->getChildByIndexInMember(0), b);
  EXPECT_EQ(group->getChildByIndexInMember(-1), nullptr);  // the last member is no sprite
  EXPECT_EQ(group->getChildByIndexInMember(3), nullptr);
  EXPECT_EQ(group->getChildIndex(a.get()), 1);
  EXPECT_EQ(group->getChildIndex(nullptr), -1);
  // The plain object has no display child, so the top of two displays is index 1.
  group->setChildIndex(b.get(), -1);  // to the top
  EXPECT_EQ(group->getChildIndex(b.get()), 1);

  EXPECT_EQ(group->removeChildByAlias(tarvine::Text("a"), false), a);
  EXPECT_EQ(a->parent(), nullptr);
  EXPECT_EQ(a->display()->parent(), nullptr);
  EXPECT_EQ(group->removeChild(a, false), nullptr);
  EXPECT_EQ(group->removeChildByAlias(tarvine::Text("a"), false), nullptr);
}

TEST_F(MxGroupTest, ReplaceChangesMembershipOnly) {
  auto old = member(0), fresh = member(0);
  group->addChild(old);
  // The display list is left to the caller: the old display stays attached and the new one is not
  // added. The second call finds no old member and answers nullptr.
  EXPECT_EQ(group->replace(old, fresh), fresh);
  EXPECT_EQ(group->members.front(), fresh);
  EXPECT_EQ(old->display()->parent(), group->display().get());
  EXPECT_EQ(fresh->display()->parent(), nullptr);
  EXPECT_EQ(group->replace(old, fresh), nullptr);
}

TEST_F(MxGroupTest, RemoveAllEmptiesMembersAndDisposesEveryDisplayChild) {
  auto a = member(0), b = member(0);
  group->addChild(a);
  group->addChild(b);
  auto extra = std::make_shared<platform::Quad>(1, 1);
  // Added straight to the display, past the group's own methods, so no member stands for it;
  // removeAll(true) must dispose it all the same.
  std::dynamic_pointer_cast<platform::Sprite>(group->display())->addChild(extra);
  group->setSelected(a);
  // Taken before the removal so that the display can still be asked afterwards.
  auto da = a->display();
  group->removeAll(true);
  EXPECT_TRUE(group->members.empty());
  EXPECT_EQ(group->selected(), nullptr);
  EXPECT_EQ(a->parent(), nullptr);
  EXPECT_TRUE(da->isDisposed());
  EXPECT_TRUE(extra->isDisposed());
  EXPECT_EQ(std::dynamic_pointer_cast<platform::Sprite>(group->display())->numChildren(), 0);
}

TEST_F(MxGroupTest, UpdateRunsExistingMembersOneAfterTheOtherAndDrawRunsAll) {
  auto a = logged("a"), b = logged("b"), c = logged("c");
  for (const auto& m : {a, b, c}) group->addChild(m);
  b->setExists(false);
  group->update(kFrame);
  // Each member finishes all three phases before the next one starts. The missing b is skipped
  // here and in finality(), but not in draw(), where its display gets hidden.
  EXPECT_EQ(log, (std::vector<std::string>{"a.pre", "a.update", "a.post", "c.pre", "c.update", "c.post"}));
  log.clear();
  group->draw(kFrame);
  EXPECT_EQ(log, (std::vector<std::string>{"a.draw", "b.draw", "c.draw"}));
  EXPECT_FALSE(b->display()->visible());
  EXPECT_TRUE(a->display()->visible());
  log.clear();
  group->finality();
  EXPECT_EQ(log, (std::vector<std::string>{"a.finality", "c.finality"}));

  b->playing = true;
  EXPECT_FALSE(group->isPlaying());  // its only playing member does not exist
  c->playing = true;
  EXPECT_TRUE(group->isPlaying());
}

TEST_F(MxGroupTest, NestedGroupsAreAdvancedDepthFirst) {
  auto inner = make<MxGroup>();
  auto a = logged("a"), b = logged("b");
  inner->addChild(a);
  group->addChild(inner);
  group->addChild(b);
  a->animate(Value::map({{"alpha", 0}}), 0.1);
  group->update(kFrame);
  // Each phase of a appears once although the inner group goes through its own phases too: members
  // are advanced from a group's update() alone.
  EXPECT_EQ(log, (std::vector<std::string>{"a.pre", "a.update", "a.post", "b.pre", "b.update", "b.post"}));
  EXPECT_LT(a->alpha(), 1);  // the nested member's own cursor was stepped
}

TEST_F(MxGroupTest, ResetAndDestroyReachTheMembers) {
  auto a = member(0), b = member(0);
  group->addChild(a);
  group->addChild(b);
  a->setX(5);
  group->zSort();
  group->setSelected(a);
  group->reset();
  EXPECT_EQ(a->x(), 0);
  EXPECT_TRUE(group->zMembers.empty());
  EXPECT_EQ(group->selected(), nullptr);
  // Reset forgets the sorted list and the selection but keeps the members themselves.
  EXPECT_EQ(group->length(), 2);
  // A marker: once the member is destroyed the style is lost and the default 0 is read instead.
  a->setStyle("s", Value(1));
  group->destroy(false);
  EXPECT_TRUE(group->members.empty());
  EXPECT_EQ(a->getStyle("s", Value(0)), Value(0));            // destroyed
  EXPECT_EQ(a->display()->parent(), group->display().get());  // displays stay
}

}  // namespace
