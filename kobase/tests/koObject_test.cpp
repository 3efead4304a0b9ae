/*
 * Checks reference counting through koObjectPtr holders and the class-type queries that
 * KO_CLASS_INFO gives. Tracked counts live instances, so a test can see exactly when the last
 * holder deleted one, and its protected destructor leaves deletion to destroy or to the last
 * holder.
 */
#include "koObject.h"
#include "koObjectPtr.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "Kobase.h"

namespace {

// Counts live instances, so tests see when the last holder deleted one.
class Tracked : public koObject {
  KO_CLASS_INFO(Tracked, koObject)
  Tracked() { ++alive; }
  Tracked(const Tracked& other) : koObject(other) { ++alive; }
  Tracked& operator=(const Tracked&) = default;
  static inline int alive = 0;

 protected:
  // Protected, so no test can delete an instance directly; it goes only through the counting path.
  ~Tracked() override { --alive; }
};

class Derived : public Tracked {
  KO_CLASS_INFO(Derived, Tracked)
};

class Unrelated : public koObject {
  KO_CLASS_INFO(Unrelated, koObject)
};

TEST(koObjectTest, HoldersOwnTheObject) {
  auto* object = new Tracked;
  EXPECT_EQ(object->getRef(), 0u);
  {
    koObjectPtr<Tracked> first(object);
    EXPECT_EQ(object->getRef(), 1u);
    koObjectPtr<Tracked> second(first);
    EXPECT_EQ(object->getRef(), 2u);
    second = first;  // the object already held: no count changes
    EXPECT_EQ(object->getRef(), 2u);
    second = nullptr;
    EXPECT_EQ(second, nullptr);
    EXPECT_EQ(object->getRef(), 1u);
  }
  EXPECT_EQ(Tracked::alive, 0);
}

TEST(koObjectTest, CountNeverGoesBelowZero) {
  auto* object = new Tracked;
  // Unref on an unheld object returns 0 and leaves the count at 0 instead of wrapping below it.
  EXPECT_EQ(object->unref(), 0u);
  EXPECT_EQ(object->getRef(), 0u);
  object->ref();
  object->ref();
  object->destroy();  // count 2: one holder less, object lives on
  EXPECT_EQ(object->getRef(), 1u);
  EXPECT_EQ(Tracked::alive, 1);
  object->unref();
  object->destroy();  // count 0: deleted
  EXPECT_EQ(Tracked::alive, 0);
}

TEST(koObjectTest, CopyStartsUnheld) {
  koObjectPtr<Tracked> source(new Tracked);
  // The copy does not carry the source's count: it starts with no holders, so its one holder makes
  // the count 1.
  koObjectPtr<Tracked> copy(new Tracked(*source));
  EXPECT_EQ(copy->getRef(), 1u);
  koObjectPtr<Tracked> other(copy);
  *copy = *source;  // assignment keeps the target's holders
  EXPECT_EQ(copy->getRef(), 2u);
}

TEST(koObjectTest, ClassInformation) {
  koObjectPtr<koObject> object(new Derived);
  EXPECT_TRUE(object->isDerivedFrom(koObject::getStaticClassType()));
  EXPECT_TRUE(object->isDerivedFrom(Tracked::getStaticClassType()));
  EXPECT_TRUE(object->isDerivedFrom(Derived::getStaticClassType()));
  EXPECT_FALSE(object->isDerivedFrom(Unrelated::getStaticClassType()));
  EXPECT_TRUE(object->isExactType(Derived::getStaticClassType()));
  EXPECT_FALSE(object->isExactType(koObject::getStaticClassType()));
  EXPECT_STREQ(object->getClassName(), Derived::getStaticClassName());
  // The temporary derived holder is released at the end of the statement, leaving the base holder
  // as the only one.
  koObjectPtr<Tracked> base(koObjectPtr<Derived>(new Derived));
  EXPECT_EQ(base->getRef(), 1u);
}

TEST(koObjectTest, CountIsSafeAcrossThreads) {
  koObjectPtr<Tracked> held(new Tracked);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      // Each pass adds and drops a holder; with four threads racing, any lost update would leave
      // the count away from 1.
      for (int i = 0; i < 20000; ++i) koObjectPtr<Tracked> copy(held);
    });
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(held->getRef(), 1u);
}

TEST(KobaseTest, StartAndStop) {
  EXPECT_TRUE(Kobase::initialize());
  EXPECT_TRUE(Kobase::shutdown());
}

}  // namespace
