/*
 * Exercises the view tree: moving children between parents, who deletes a view, when observers are
 * told, when layout runs, and how a tree joins and leaves a widget. Several tests share one
 * technique: a RecordingObserver appends a line of text per notification to a vector on the test's
 * stack, and the test compares the whole vector, so a missing, extra or reordered entry fails. An
 * observer is taken off a view that would outlive it. The last test covers the size an image view
 * reports for PNG bytes.
 */
#include "engine/ui/views/view.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/ui/views/image_view.h"
#include "engine/ui/views/layout/flex_layout.h"
#include "engine/ui/views/widget/widget.h"

namespace views {
namespace {

// Keeps a raw pointer to the log, so the vector must outlive the observed views. The bounds entry
// is the only one that carries data; a removed child is logged without saying which child it was.
class RecordingObserver : public ViewObserver {
 public:
  explicit RecordingObserver(std::vector<std::string>* log, std::string name) : log_(log), name_(std::move(name)) {}

  void OnViewBoundsChanged(View* view) override { log_->push_back(name_ + " bounds " + view->bounds().ToString()); }
  void OnViewIsDeleting(View*) override { log_->push_back(name_ + " deleting"); }
  void OnChildViewRemoved(View*, View*) override { log_->push_back(name_ + " child removed"); }
  void OnViewAddedToWidget(View*) override { log_->push_back(name_ + " added to widget"); }
  void OnViewRemovedFromWidget(View*) override { log_->push_back(name_ + " removed from widget"); }

 private:
  std::vector<std::string>* log_;
  std::string name_;
};

TEST(View, AddingAChildOfAnotherParentMovesIt) {
  std::vector<std::string> log;
  View first;
  View second;
  RecordingObserver first_observer(&log, "first");
  first.AddObserver(&first_observer);
  View* child = first.AddChildView(new View());
  View* other = first.AddChildView(new View());

  // The child still has a parent here, so the call has to detach it from first, and that is the
  // one entry in the log. The two additions to first left none because the recorder does not
  // override a hook for them.
  second.AddChildView(child);
  EXPECT_EQ(child->parent(), &second);
  EXPECT_EQ(first.children(), std::vector<View*>{other});
  EXPECT_EQ(log, std::vector<std::string>{"first child removed"});

  View* third = second.AddChildView(new View());
  // From [child, third], index 0 gives [third, child]; index 100 below is then clamped to the end
  // and gives [child, third] again.
  second.AddChildViewAt(third, 0);
  EXPECT_EQ(second.children(), (std::vector<View*>{third, child})) << "re-adding a child moves it";
  second.AddChildViewAt(third, 100);
  EXPECT_EQ(second.children(), (std::vector<View*>{child, third})) << "an index past the end moves it last";
  EXPECT_TRUE(second.Contains(third));
  EXPECT_FALSE(third->Contains(&second));
  // Accepting an ancestor as a child would close a cycle. The death test runs the call in a
  // separate process, so the tree in this one stays as it was.
  EXPECT_DEATH(third->AddChildView(&second), "descendant");
  first.RemoveObserver(&first_observer);
}

TEST(View, OwnershipFollowsTheOwnedByClientFlag) {
  std::vector<std::string> log;
  View client_owned;
  client_owned.set_owned_by_client();
  RecordingObserver kept(&log, "kept");
  client_owned.AddObserver(&kept);
  {
    // Declared before the parent, so the parent is destroyed first and this observer is still
    // alive when the owned view reports its deletion.
    RecordingObserver deleted(&log, "owned");
    View parent;
    auto* owned = new View();
    owned->AddObserver(&deleted);
    parent.AddChildView(owned);
    parent.AddChildView(&client_owned);
  }
  EXPECT_EQ(log, std::vector<std::string>{"owned deleting"}) << "the client's view survives its parent";
  EXPECT_EQ(client_owned.parent(), nullptr);
  // The view was declared before the observer and outlives it, so it must drop its pointer now or
  // its own deletion would call a dead object.
  client_owned.RemoveObserver(&kept);
}

TEST(View, BoundsChangesAreReportedOncePerChange) {
  std::vector<std::string> log;
  View view;
  RecordingObserver observer(&log, "view");
  view.AddObserver(&observer);
  view.SetBounds(1, 2, 3, 4);
  // Equal bounds add no entry. The SetSize that follows keeps the origin, hence 1,2 in the second
  // entry.
  view.SetBounds(1, 2, 3, 4);
  view.SetSize(gfx::Size(5, 6));
  EXPECT_EQ(log, (std::vector<std::string>{"view bounds 1,2 3x4", "view bounds 1,2 5x6"}));
  view.RemoveObserver(&observer);
}

TEST(View, LaysOutAtOnceWhenSizeChildrenPreferredSizeOrManagerChange) {
  View host;
  host.SetBoundsRect(gfx::Rect(200, 100));
  // The host owns the manager; the raw pointer is kept to reconfigure it later and must not be
  // used once the host gets another manager.
  auto* layout = static_cast<FlexLayout*>(host.SetLayoutManager(std::make_unique<FlexLayout>()));
  View* first = host.AddChildView(new View());
  first->SetPreferredSize(gfx::Size(50, 10));
  View* second = host.AddChildView(new View());
  second->SetPreferredSize(gfx::Size(30, 10));
  // The row starts at 0 and the first child takes 50, so the second starts at 50. Its height is
  // stretched from the preferred 10 to the host's 100. No layout call is made anywhere in this
  // test.
  EXPECT_EQ(second->bounds(), gfx::Rect(50, 0, 30, 100)) << "a child's preferred size";

  first->SetPreferredSize(gfx::Size(70, 10));
  EXPECT_EQ(second->x(), 70);
  host.ReorderChildView(second, 0);
  EXPECT_EQ(first->x(), 30) << "the order of the children";
  // Removal hands the view back without deleting it, which is why it can be added again two lines
  // below.
  host.RemoveChildView(second);
  EXPECT_EQ(first->x(), 0) << "a removed child";
  host.AddChildView(second);
  second->SetVisible(false);
  layout->SetOrientation(LayoutOrientation::kVertical);
  // With the second child hidden, the first one is alone in the column: it starts at 0, keeps its
  // preferred height of 10 and is stretched to the host's width of 200.
  EXPECT_EQ(first->bounds(), gfx::Rect(0, 0, 200, 10)) << "the layout's configuration";
  host.SetSize(gfx::Size(120, 100));
  EXPECT_EQ(first->width(), 120) << "the host's size";

  // A nested host: the inner child's new preferred size reaches the outer layout too.
  View* inner_child = first->AddChildView(new View());
  // An explicit preferred size would hide the one computed by the view's own manager, so it is
  // cleared before the inner flex layout is installed.
  first->SetPreferredSize(std::nullopt);
  first->SetLayoutManager(std::make_unique<FlexLayout>());
  inner_child->SetPreferredSize(gfx::Size(40, 25));
  EXPECT_EQ(first->bounds(), gfx::Rect(0, 0, 120, 25));
  EXPECT_EQ(inner_child->bounds(), gfx::Rect(0, 0, 40, 25));

  host.SetLayoutManager(nullptr);
  host.SetSize(gfx::Size(10, 10));
  EXPECT_EQ(first->bounds(), gfx::Rect(0, 0, 120, 25)) << "without a manager the children stay";
  // The view was added back above and is still a child, so its destructor has to take it out of
  // the host's children, or the host would delete it a second time.
  delete second;
}

// A layout manager that, while it computes, does what a script layout may do: replaces the layout manager of a
// view (its own host's, or the host of the layout that asked it for its size) and removes one of that host's
// children. The replaced managers must live until their computation is over (AddressSanitizer sees it).
class MeddlingLayout : public LayoutManager {
 public:
  MeddlingLayout(View* target, View* removed, gfx::Size size) : target_(target), removed_(removed), size_(size) {}

  ProposedLayout CalculateProposedLayout(const gfx::SizeBounds&) const override {
    // The target is cleared before anything else happens, so the meddling runs once even if the
    // calls below start another layout that asks this manager again.
    View* target = std::exchange(target_, nullptr);
    if (target) {
      if (removed_) target->RemoveChildView(removed_);
      target->SetLayoutManager(std::make_unique<FlexLayout>());
    }
    ProposedLayout layout;
    // When the target is this manager's own host, the manager has already been replaced here, yet
    // it still reads a member: it must not have been destroyed by the replacement.
    layout.host_size = size_;
    return layout;
  }

 private:
  mutable View* target_;
  View* removed_;
  gfx::Size size_;
};

TEST(View, ALayoutManagerReplacedWhileItComputesLivesUntilItIsDone) {
  View host;
  host.SetBoundsRect(gfx::Rect(100, 100));
  View* asked = host.AddChildView(new View());
  auto sibling = std::make_unique<View>();
  // The unique_ptr keeps ownership, so neither the host nor the removal in the middle of the
  // layout decides when this view dies.
  sibling->set_owned_by_client();
  host.AddChildView(sibling.get());
  host.SetLayoutManager(std::make_unique<FlexLayout>());
  // The child's manager, asked for its preferred size by the host's flex layout, replaces the flex layout and
  // takes a sibling out of the children the flex layout is walking.
  asked->SetLayoutManager(std::make_unique<MeddlingLayout>(&host, sibling.get(), gfx::Size(30, 10)));
  host.SetSize(gfx::Size(120, 100));
  EXPECT_EQ(host.children().size(), 1u);
  // The width of 30 is what the meddling manager reports and the height is the host's 100: the
  // remaining child is laid out properly despite the swap.
  EXPECT_EQ(asked->bounds(), gfx::Rect(0, 0, 30, 100));

  // A manager that replaces itself in the middle of its own layout pass.
  View self_host;
  self_host.SetLayoutManager(std::make_unique<MeddlingLayout>(&self_host, nullptr, gfx::Size(5, 5)));
  self_host.SetSize(gfx::Size(10, 10));
  EXPECT_NE(dynamic_cast<FlexLayout*>(self_host.GetLayoutManager()), nullptr);
}

TEST(View, WidgetMembershipAndScreenPoints) {
  std::vector<std::string> log;
  auto widget = std::make_unique<Widget>();
  View contents;
  contents.set_owned_by_client();
  View* child = contents.AddChildView(new View());
  child->SetBounds(10, 20, 5, 5);
  RecordingObserver observer(&log, "child");
  child->AddObserver(&observer);

  widget->SetContentsView(&contents);
  // The widget was given no Init call, so the test itself delivers the bounds a window would
  // report.
  widget->OnWindowBoundsChanged(gfx::Rect(100, 200, 300, 300));
  EXPECT_EQ(child->GetWidget(), widget.get());
  EXPECT_EQ(contents.size(), gfx::Size(300, 300));
  // The window origin and the child's offset are both taken off: 115 - 100 - 10 = 5 and 225 - 200
  // - 20 = 5.
  EXPECT_EQ(child->ConvertPointFromScreen(gfx::Point(115, 225)), gfx::Point(5, 5));
  // The contents are owned by the test, so they and their child outlive the widget and can still
  // be asked about it.
  widget.reset();
  EXPECT_EQ(child->GetWidget(), nullptr);
  EXPECT_EQ(log, (std::vector<std::string>{"child added to widget", "child removed from widget"}));
  child->RemoveObserver(&observer);
}

TEST(ImageView, PreferredSizeIsTheImageSize) {
  // A PNG signature and header chunk for 7 x 300 pixels; the rest of the image is not needed for its size.
  const std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0,  0, 0, 13, 'I', 'H', 'D',
                                    'R',  0,   0,   0,   7,    0,    0,    1,    44, 8, 6, 0,  0,   0};
  ImageView view;
  view.SetImage(gfx::Image::CreateFrom1xPNGBytes(base::MakeRefCounted<base::RefCountedBytes>(png)));
  // The height is stored with the high byte first, as 0, 0, 1, 44, which is 1 * 256 + 44 = 300.
  EXPECT_EQ(view.GetPreferredSize(), gfx::Size(7, 300));
  std::vector<uint8_t> not_png = png;
  not_png[1] = 'X';
  view.SetImage(gfx::Image::CreateFrom1xPNGBytes(base::MakeRefCounted<base::RefCountedBytes>(not_png)));
  EXPECT_EQ(view.GetPreferredSize(), gfx::Size()) << "the second image replaces the first";
}

}  // namespace
}  // namespace views
