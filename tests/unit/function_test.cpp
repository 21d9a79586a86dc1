// The program's callable: what is kept in place and what on the heap, and
// that copies, moves and empties behave as std::function's do.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/function.h"

namespace {

int Twice(int x) { return 2 * x; }

TEST(Function, EmptyFromNothingANullPointerOrAnEmptyStdFunction) {
  int (*none)(int) = nullptr;
  const win::Function<int(int)> empties[] = {
      win::Function<int(int)>(), win::Function<int(int)>(nullptr), win::Function<int(int)>(none),
      win::Function<int(int)>(std::function<int(int)>())};
  for (const auto& f : empties) {
    EXPECT_FALSE(f);
    EXPECT_TRUE(f == nullptr);
    EXPECT_THROW(f(1), std::bad_function_call);
  }
  EXPECT_EQ(win::Function<int(int)>(&Twice)(21), 42);
  EXPECT_EQ(win::Function<int(int)>(Twice)(4), 8) << "a function, not only its address";
  EXPECT_EQ(win::Function<int(int)>(std::function<int(int)>(Twice))(5), 10);
}

// A small lambda is copied as bytes, a large one or one that owns a string
// on the heap: either way copies are independent and each state is its own.
TEST(Function, CopiesAreIndependentInPlaceAndOnTheHeap) {
  int calls = 0;
  std::string text = "a";
  auto small = [&calls](int x) { return x + ++calls; };
  auto owning = [text](int x) mutable {
    text += "b";
    return x + static_cast<int>(text.size());
  };
  win::Function<int(int)> a = small;
  win::Function<int(int)> b = a;
  EXPECT_EQ(a(10), 11);
  EXPECT_EQ(b(10), 12) << "both refer to the one counter they captured";
  win::Function<int(int)> c = owning;
  win::Function<int(int)> d = c;
  EXPECT_EQ(c(0), 2);
  EXPECT_EQ(c(0), 3);
  EXPECT_EQ(d(0), 2) << "the copy has its own string";
  d = c;
  EXPECT_EQ(d(0), 4);
  const win::Function<int(int)>& same = d;
  d = same;
  EXPECT_EQ(d(0), 5) << "assigned itself, it keeps its callable";
}

TEST(Function, AMoveEmptiesTheSourceAndResetFreesTheCallable) {
  auto held = std::make_shared<int>(7);
  std::weak_ptr<int> watch = held;
  win::Function<int()> f = [held] { return *held; };
  held.reset();
  EXPECT_FALSE(watch.expired()) << "the callable keeps what it captured";
  win::Function<int()> g = std::move(f);
  EXPECT_FALSE(f);  // NOLINT: moved from on purpose
  EXPECT_EQ(g(), 7);
  g = [] { return 1; };
  EXPECT_TRUE(watch.expired()) << "replaced, the old callable is gone";
  EXPECT_EQ(g(), 1);
  g = nullptr;
  EXPECT_FALSE(g);
}

TEST(Function, ArgumentsAreForwardedAsDeclared) {
  win::Function<void(std::string&, const std::string&, std::unique_ptr<int>)> f =
      [](std::string& out, const std::string& in, std::unique_ptr<int> p) {
        out = in + std::to_string(*p);
      };
  std::string out;
  f(out, "x", std::make_unique<int>(3));
  EXPECT_EQ(out, "x3");
}

}  // namespace
