/*
 * Covers two containers: a pool that lends instances out and takes them back, and a tree whose
 * nodes hold a Value, a parent link and a child list. The pool tests begin with a local pool and
 * then use the shared ones from getPool(), which a world reset empties. The tree tests start from
 * the small tree made in SetUp and change its links, which can leave the two sides disagreeing: a
 * node may be listed by a parent it no longer points to.
 */
#include <gtest/gtest.h>

#include "engine/foundation/ObjectPool.h"
#include "engine/foundation/TreeNode.h"
#include "platform/core/tests/TestWorld.h"

using platform::Value;
using tarvine::ObjectPool;
using tarvine::TreeNode;

namespace {

struct Pooled {
  int mark = 0;
};
struct OtherPooled {};

TEST(ObjectPoolTest, LendsTheOldestReturnedInstanceFirst) {
  ObjectPool<Pooled> pool;
  auto a = pool.borrowObject();
  auto b = pool.borrowObject();
  auto c = pool.borrowObject();
  EXPECT_NE(a, b);
  a->mark = 7;
  pool.returnObject(a);
  pool.returnObject(c);
  EXPECT_EQ(pool.borrowObject(), a);
  EXPECT_EQ(a->mark, 7);  // not reset
  EXPECT_EQ(pool.borrowObject(), c);
  // Both returned instances are lent again by now, so the pool has to make a new one. a and c are
  // still held here, so their addresses cannot be reused and the inequality is real.
  auto fresh = pool.borrowObject();
  EXPECT_NE(fresh, a);
  EXPECT_NE(fresh, c);
}

TEST(ObjectPoolTest, OnePoolPerClass) {
  EXPECT_EQ(&ObjectPool<Pooled>::getPool(), &ObjectPool<Pooled>::getPool());
  // Pointers to two different pool types do not compare directly, hence the casts.
  EXPECT_NE(static_cast<void*>(&ObjectPool<Pooled>::getPool()),
            static_cast<void*>(&ObjectPool<OtherPooled>::getPool()));
}

class SharedPoolTest : public platform::test::TestWorld {};

TEST_F(SharedPoolTest, AResetEmptiesEveryClassPool) {
  auto& pool = ObjectPool<Pooled>::getPool();
  auto& other = ObjectPool<OtherPooled>::getPool();
  auto kept = pool.borrowObject();
  kept->mark = 3;
  pool.returnObject(kept);
  other.returnObject(other.borrowObject());
  ASSERT_EQ(pool.size(), 1u);

  resetWorld();
  // The reset drops the contents but keeps the pool object, so the references taken earlier stay
  // valid.
  EXPECT_EQ(&ObjectPool<Pooled>::getPool(), &pool);
  EXPECT_EQ(pool.size(), 0u);
  EXPECT_EQ(other.size(), 0u);
  EXPECT_NE(pool.borrowObject(), kept) << "an instance lent before the reset is not lent again";
}

class TreeNodeTest : public ::testing::Test {
 protected:
  // root -> A -> (A1, A2), root -> B
  void SetUp() override {
    root = TreeNode::create("root");
    a = root->add(TreeNode::create("A"));
    a1 = a->add(TreeNode::create("A1"));
    a2 = a->add(TreeNode::create("A2"));
    b = root->add(TreeNode::create("B"));
  }
  static std::string names(const std::vector<TreeNode::Ref>& nodes) {
    std::string out;
    for (const auto& n : nodes) out += (out.empty() ? "" : ",") + n->data.toString();
    return out;
  }
  TreeNode::Ref root, a, a1, a2, b;
};

TEST_F(TreeNodeTest, ListsDescendantsDepthFirstAndFindsTheRoot) {
  EXPECT_EQ(names(root->toArray()), "A,A1,A2,B");
  EXPECT_EQ(a2->root(), root);
  EXPECT_EQ(root->root(), root);
  EXPECT_EQ(root->numChildren(), 2);
  EXPECT_TRUE(root->isRoot());
  EXPECT_FALSE(a1->isRoot());
  EXPECT_EQ(a1->parentNode(), a);
}

TEST_F(TreeNodeTest, AddRefusesNullSelfAndAncestors) {
  EXPECT_EQ(a->add(nullptr), nullptr);
  EXPECT_EQ(a->add(a), nullptr);
  EXPECT_EQ(a->add(root), nullptr);   // its parent
  EXPECT_EQ(a1->add(root), nullptr);  // a more distant ancestor would make a cycle
  EXPECT_EQ(names(root->toArray()), "A,A1,A2,B");
  EXPECT_TRUE(root->isRoot());

  // A node moved under another parent stays listed by its old one as well.
  EXPECT_EQ(b->add(a1), a1);
  EXPECT_EQ(a1->parentNode(), b);
  EXPECT_EQ(a->numChildren(), 2);
}

TEST_F(TreeNodeTest, RemoveAndClearUnlink) {
  b->remove(a1);  // not b's child: only the parent link goes
  EXPECT_TRUE(a1->isRoot());
  EXPECT_EQ(a->numChildren(), 2);
  a->remove(a2);
  EXPECT_EQ(names(a->toArray()), "A1");
  EXPECT_THROW(a->remove(nullptr), std::invalid_argument);

  a->add(a2);
  // Clearing reaches the listed children too: they lose their parent link and their data, which is
  // why a2 is added back first.
  a->clear();
  EXPECT_TRUE(a->data.isNull());
  EXPECT_TRUE(a->isRoot());
  EXPECT_EQ(a->numChildren(), 0);
  EXPECT_TRUE(a2->isRoot());
  EXPECT_TRUE(a2->data.isNull());
  EXPECT_EQ(names(root->toArray()), "null,B");  // the root still lists A, now without data
}

}  // namespace
