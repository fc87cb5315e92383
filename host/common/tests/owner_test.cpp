#include "host/common/owner.hpp"

#include <functional>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "host/common/com_ref.hpp"

namespace tovanel {
namespace {

// Handles are ints here; each release is recorded in order.
std::vector<int> released;
void record(int handle) noexcept {
  released.push_back(handle);
}
int no_handle() noexcept {
  return -1;
}
// -1 owns nothing, so 0 is a handle (as a file descriptor is).
using Counted = Owner<int, &record, &no_handle>;

void record_pointee(const int* handle) noexcept {
  released.push_back(*handle);
}
using Pointer = Owner<const int*, &record_pointee>; // null owns nothing
constexpr int kTwelve = 12;

TEST(Owner, GivesEachHandleBackOnceAndOnlyWhenOwned) {
  const struct {
    const char* name;
    std::function<void()> steps;
    std::vector<int> released;
  } cases[] = {
      {"released when it goes", [] { const Counted a(3); }, {3}},
      {"zero is a handle when empty is another value", [] { const Counted a(0); }, {0}},
      {"the empty value is never released",
       [] {
         const Counted a;
         Counted b(-1);
         b.reset();
         EXPECT_FALSE(a);
         EXPECT_FALSE(b);
       },
       {}},
      {"a move leaves the source empty",
       [] {
         Counted a(4);
         const Counted b(std::move(a));
         EXPECT_FALSE(a);
         EXPECT_EQ(b.get(), 4);
       },
       {4}},
      {"a move assignment gives back the target's own first",
       [] {
         Counted a(5);
         Counted b(6);
         b = std::move(a);
         EXPECT_EQ(released, std::vector<int>{6});
         EXPECT_FALSE(a);
         EXPECT_EQ(b.get(), 5);
       },
       {6, 5}},
      {"reset gives back the old at once",
       [] {
         Counted a(7);
         a.reset(8);
         EXPECT_EQ(released, std::vector<int>{7});
         EXPECT_EQ(a.get(), 8);
       },
       {7, 8}},
      {"release gives up ownership",
       [] {
         Counted a(9);
         EXPECT_EQ(a.release(), 9);
         EXPECT_FALSE(a);
       },
       {}},
      {"put gives back the old before the call writes the new",
       [] {
         Counted a(10);
         int* out = a.put();
         EXPECT_EQ(released, std::vector<int>{10});
         EXPECT_EQ(*out, -1);
         *out = 11;
         EXPECT_EQ(a.get(), 11);
       },
       {10, 11}},
      {"null is a pointer's empty value",
       [] {
         const Pointer none;
         const Pointer some(&kTwelve);
         EXPECT_FALSE(none);
         EXPECT_TRUE(some);
       },
       {12}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    released.clear();
    c.steps();
    EXPECT_EQ(released, c.released);
  }
}

// Counts its references as a COM object does.
struct FakeObject {
  int references = 1; // its maker's
  int AddRef() { return ++references; }
  int Release() { return --references; }
};

TEST(ComRef, CountsReferencesAsTheObjectDoes) {
  const struct {
    const char* name;
    std::function<void(FakeObject&)> steps;
    int left; // references once every ComRef has gone
  } cases[] = {
      {"adopt takes the maker's reference over",
       [](FakeObject& o) {
         const auto r = ComRef<FakeObject>::adopt(&o);
         EXPECT_EQ(o.references, 1);
         EXPECT_EQ(r.get(), &o);
       },
       0},
      {"share adds one of its own",
       [](FakeObject& o) {
         const auto r = ComRef<FakeObject>::share(&o);
         EXPECT_EQ(o.references, 2);
       },
       1},
      {"a copy adds a reference, and the last one releases",
       [](FakeObject& o) {
         auto first = ComRef<FakeObject>::adopt(&o);
         {
           const ComRef<FakeObject> copy = first;
           EXPECT_EQ(o.references, 2);
           first = ComRef<FakeObject>();
           EXPECT_EQ(o.references, 1);
         }
         EXPECT_EQ(o.references, 0);
       },
       0},
      {"a move adds none and empties the source",
       [](FakeObject& o) {
         auto first = ComRef<FakeObject>::adopt(&o);
         const ComRef<FakeObject> moved = std::move(first);
         EXPECT_FALSE(first);
         EXPECT_EQ(o.references, 1);
       },
       0},
      {"hand_out gives the caller a reference and keeps its own",
       [](FakeObject& o) {
         const auto r = ComRef<FakeObject>::adopt(&o);
         EXPECT_EQ(r.hand_out(), &o);
         EXPECT_EQ(o.references, 2);
       },
       1},
      {"put releases the reference held before the call writes the new",
       [](FakeObject& o) {
         auto r = ComRef<FakeObject>::adopt(&o);
         FakeObject** out = r.put();
         EXPECT_EQ(o.references, 0);
         EXPECT_EQ(*out, nullptr);
         o.references = 1; // the call hands out a new reference
         *out = &o;
       },
       0},
      {"sharing null holds nothing",
       [](FakeObject&) {
         const auto r = ComRef<FakeObject>::share(nullptr);
         EXPECT_FALSE(r);
         EXPECT_EQ(ComRef<FakeObject>(r).hand_out(), nullptr);
       },
       1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeObject object;
    c.steps(object);
    EXPECT_EQ(object.references, c.left);
  }
}

} // namespace
} // namespace tovanel
