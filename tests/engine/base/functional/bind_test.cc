/*
 * Checks how BindOnce and BindRepeating store arguments, combine them with those given to Run, and
 * release them again. Helper types make the hidden steps visible: Tracked counts copies and moves,
 * Recorder logs calls and hands out weak pointers, and SharedRecorder reports its own destruction.
 * Repeating callbacks share one bound state among their copies, while a once callback is consumed
 * by Run. Many checks therefore depend on which holder of a state is dropped last.
 */
#include "engine/base/functional/bind.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/base/functional/callback.h"
#include "engine/base/memory/ref_counted.h"
#include "engine/base/memory/weak_ptr.h"

namespace {

int Subtract(int a, int b) { return a - b; }

// Counts its own copies and moves, to show how bound arguments travel.
struct Tracked {
  Tracked(int* copies, int* moves) : copies(copies), moves(moves) {}
  Tracked(const Tracked& other) : copies(other.copies), moves(other.moves) { ++*copies; }
  Tracked(Tracked&& other) : copies(other.copies), moves(other.moves) { ++*moves; }
  // Both pointers are handed on to each copy, so the counts of all instances add up in the same
  // two integers owned by the test.
  int* copies;
  int* moves;
};

class Recorder {
 public:
  void Add(const std::string& text) { log.push_back(text); }
  int Size() const { return static_cast<int>(log.size()); }
  std::vector<std::string> log;
  // Declared last so that it is destroyed first, which invalidates the weak pointers before log
  // goes away.
  base::WeakPtrFactory<Recorder> weak_factory{this};
};

class SharedRecorder : public base::RefCountedThreadSafe<SharedRecorder> {
 public:
  SharedRecorder(int* marks, bool* destroyed) : marks_(marks), destroyed_(destroyed) {}
  void Mark() { ++*marks_; }

 private:
  // The destructor is private, so only the reference counting base can delete the object, when the
  // last reference is released.
  friend class base::RefCountedThreadSafe<SharedRecorder>;
  ~SharedRecorder() { *destroyed_ = true; }
  int* marks_;
  bool* destroyed_;
};

TEST(BindTest, BindsLeadingArgumentsAndLeavesTheRestToRun) {
  base::OnceCallback<int(int)> once = base::BindOnce(&Subtract, 10);
  // The bound 10 becomes a and the 3 given to Run becomes b, so 10 - 3 = 7.
  EXPECT_EQ(std::move(once).Run(3), 7);
  base::RepeatingCallback<int(int, int)> none = base::BindRepeating(&Subtract);
  EXPECT_EQ(none.Run(1, 2), -1);
  base::OnceCallback<int()> all = base::BindOnce(&Subtract, 1, 2);
  EXPECT_EQ(std::move(all).Run(), -1);

  int captured = 100;
  auto with_capture =
      base::BindRepeating([captured](int a, const std::string& s) { return captured + a + int(s.size()); }, 1);
  // The capture, the bound argument and the length of "abc" add up: 100 + 1 + 3 = 104.
  EXPECT_EQ(with_capture.Run("abc"), 104);
  // A lambda that changes its own capture can be bound once, since no later run could see the
  // changed count.
  auto mutable_lambda = base::BindOnce([count = 0]() mutable { return ++count; });
  EXPECT_EQ(std::move(mutable_lambda).Run(), 1);
}

TEST(BindTest, OnceRunConsumesTheCallbackAndMovesBoundArgumentsIn) {
  int copies = 0;
  int moves = 0;
  // The lambda takes Tracked by value, so the argument travels into the bound state and out again
  // into the parameter. Both steps must be moves.
  base::OnceClosure once = base::BindOnce([](Tracked) {}, Tracked(&copies, &moves));
  EXPECT_EQ(copies, 0);
  std::move(once).Run();
  EXPECT_EQ(copies, 0);
  EXPECT_TRUE(once.is_null());
  EXPECT_TRUE(once == nullptr);

  // unique_ptr cannot be copied, so this compiles only because a once callback moves its bound
  // argument into the parameter.
  auto unique = base::BindOnce([](std::unique_ptr<int> p) { return *p; }, std::make_unique<int>(5));
  EXPECT_EQ(std::move(unique).Run(), 5);
}

TEST(BindTest, RepeatingCopiesShareOneBoundState) {
  int marks = 0;
  bool destroyed = false;
  // The raw pointer holds no reference. It is valid only as long as the callbacks below keep the
  // state alive.
  auto* recorder = new SharedRecorder(&marks, &destroyed);
  base::RepeatingClosure first = base::BindRepeating(&SharedRecorder::Mark, scoped_refptr<SharedRecorder>(recorder));
  base::RepeatingClosure copy = first;
  // Only the state's count went up: the object still has the one reference the state holds.
  EXPECT_TRUE(recorder->HasOneRef());
  // Drops one of two holders of the state, so the recorder must survive.
  first.Reset();
  EXPECT_FALSE(destroyed);
  copy.Run();
  copy.Run();
  EXPECT_EQ(marks, 2);
  // The conversion takes over the shared state instead of making a new one, which leaves as_once
  // as its only holder.
  base::OnceClosure as_once = std::move(copy);
  std::move(as_once).Run();
  EXPECT_EQ(marks, 3);
  EXPECT_TRUE(destroyed);  // the last holder of the state was the once callback, consumed by Run
}

TEST(BindTest, RepeatingPassesBoundArgumentsWithoutCopyingThem) {
  int copies = 0;
  int moves = 0;
  auto repeating = base::BindRepeating([](const Tracked&) {}, Tracked(&copies, &moves));
  // The baseline is taken after binding, so the test says nothing about copies made while binding
  // and only requires that running adds none.
  int copies_after_bind = copies;
  repeating.Run();
  repeating.Run();
  EXPECT_EQ(copies, copies_after_bind);
  // A once callback made from it leaves the shared arguments in place for the other copies.
  base::OnceClosure once = repeating;
  std::move(once).Run();
  // Had the once callback moved the shared argument out, this run would be given a moved-from
  // object.
  repeating.Run();
  EXPECT_EQ(copies, copies_after_bind);
}

TEST(BindTest, MethodsOnUnretainedAndRefCountedReceivers) {
  Recorder recorder;
  auto add = base::BindRepeating(&Recorder::Add, base::Unretained(&recorder));
  add.Run("a");
  add.Run("b");
  EXPECT_THAT(recorder.log, ::testing::ElementsAre("a", "b"));
  EXPECT_EQ(base::BindOnce(&Recorder::Size, base::Unretained(&recorder)).Run(), 2);

  int marks = 0;
  bool destroyed = false;
  scoped_refptr<SharedRecorder> shared = base::MakeRefCounted<SharedRecorder>(&marks, &destroyed);
  base::OnceClosure mark = base::BindOnce(&SharedRecorder::Mark, shared);
  // Leaves the reference inside the callback as the only one.
  shared = nullptr;
  EXPECT_FALSE(destroyed);  // the callback keeps its receiver alive
  std::move(mark).Run();
  EXPECT_EQ(marks, 1);
  // Run gives up the bound state once the call is over, and the last reference goes with it.
  EXPECT_TRUE(destroyed);
}

TEST(BindTest, WeakReceiverDropsTheCallOnceInvalidated) {
  auto recorder = std::make_unique<Recorder>();
  auto add = base::BindRepeating(&Recorder::Add, recorder->weak_factory.GetWeakPtr());
  base::OnceClosure once = base::BindOnce(&Recorder::Add, recorder->weak_factory.GetWeakPtr(), "once");
  add.Run("kept");
  EXPECT_FALSE(add.IsCancelled());
  EXPECT_TRUE(add.MaybeValid());

  // Invalidates the pointers while the recorder still exists, so the empty effect of the next run
  // can be read from its log.
  recorder->weak_factory.InvalidateWeakPtrs();
  add.Run("dropped");
  EXPECT_THAT(recorder->log, ::testing::ElementsAre("kept"));
  EXPECT_TRUE(add.IsCancelled());
  EXPECT_FALSE(once.MaybeValid());
  recorder.reset();
  add.Run("after death");  // must not touch the destroyed object
  std::move(once).Run();
}

TEST(BindTest, OwnedArgumentLivesAsLongAsTheCallback) {
  struct Flag {
    explicit Flag(bool* destroyed) : destroyed(destroyed) {}
    ~Flag() { *destroyed = true; }
    bool* destroyed;
  };
  bool destroyed = false;
  // base::Owned hands the Flag to the bound state, which deletes it when the state goes. The
  // lambda gets the plain pointer on every run and must not delete it.
  auto callback =
      base::BindRepeating([](Flag* flag) { EXPECT_FALSE(*flag->destroyed); }, base::Owned(new Flag(&destroyed)));
  callback.Run();
  callback.Run();
  EXPECT_FALSE(destroyed);
  callback.Reset();
  EXPECT_TRUE(destroyed);
}

TEST(BindTest, CallbacksBindIntoCallbacksAndForwardCancellation) {
  auto recorder = std::make_unique<Recorder>();
  base::OnceCallback<void(const std::string&)> inner =
      base::BindOnce(&Recorder::Add, recorder->weak_factory.GetWeakPtr());
  base::OnceClosure outer = base::BindOnce(std::move(inner), "bound later");
  EXPECT_FALSE(outer.IsCancelled());
  recorder->weak_factory.InvalidateWeakPtrs();
  // The outer callback has no weak receiver of its own, so it must pass the question on to the
  // callback bound inside it.
  EXPECT_TRUE(outer.IsCancelled());

  Recorder live;
  base::RepeatingCallback<void(const std::string&)> add = base::BindRepeating(&Recorder::Add, base::Unretained(&live));
  // Binds a copy of add, leaving add itself usable. The live recorder is held unretained and has
  // to outlive both.
  base::RepeatingClosure add_x = base::BindRepeating(add, "x");
  add_x.Run();
  add_x.Run();
  EXPECT_THAT(live.log, ::testing::ElementsAre("x", "x"));
}

TEST(BindTest, NullCallbacks) {
  base::OnceClosure once;
  base::RepeatingCallback<int(int)> repeating;
  EXPECT_TRUE(once.is_null());
  EXPECT_FALSE(repeating);
  EXPECT_TRUE(repeating == nullptr);
  // A null callback has nothing to run and therefore counts as cancelled.
  EXPECT_TRUE(once.IsCancelled());
  repeating = base::BindRepeating(&Subtract, 1);
  EXPECT_TRUE(repeating);
  EXPECT_FALSE(repeating == nullptr);
  base::RepeatingCallback<int(int)> copy = repeating;
  // Callbacks compare equal when they share a bound state, which is why the copy matches and still
  // works after the original is reset.
  EXPECT_TRUE(copy == repeating);
  repeating.Reset();
  EXPECT_TRUE(repeating.is_null());
  EXPECT_EQ(copy.Run(1), 0);
}

TEST(BindTest, CallbackMayResetItselfWhileRunning) {
  base::RepeatingClosure self;
  int runs = 0;
  self = base::BindRepeating(
      [](base::RepeatingClosure* slot, int* runs) {
        // The slot is the very callback being run, so Run must hold the state itself until the
        // lambda returns.
        slot->Reset();  // drops the last outside reference to the running state
        ++*runs;
      },
      &self, &runs);
  self.Run();
  EXPECT_EQ(runs, 1);
  EXPECT_TRUE(self.is_null());
}

}  // namespace
