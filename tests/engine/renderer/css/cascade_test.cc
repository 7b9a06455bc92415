/*
 * Runs HTML and CSS text through parsing, style resolution and box building, then compares
 * computed styles, markers and box shapes with what CSS prescribes. Most tests build a Page, which
 * performs those steps in its constructor, and then look up boxes by the id attribute of their
 * element. The media query test needs no document, and the image test drives the same steps by
 * hand because it supplies image content.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/renderer/css/box_tree_builder.h"
#include "engine/renderer/css/media_query.h"
#include "engine/renderer/css/property_values.h"
#include "engine/renderer/css/style_resolver.h"
#include "engine/renderer/dom/html_tree_builder.h"

namespace css {
namespace {

using layout::Length;

// Keeps the document, sheets, resolver and box tree together for one test. The resolver is given
// the addresses of the sheet members and the tree points at elements of the document, so a Page
// has to stay in place for as long as its styles and boxes are read.
struct Page {
  explicit Page(const std::string& html, const std::string& css = {}, const std::string& user_css = {})
      : author(ParseStyleSheet(css)), user(ParseStyleSheet(user_css)) {
    dom::BuildTreeFromHtml(html, document, nullptr);
    // The sheets must be parsed before this point, which the initializer list ensures. No user
    // agent sheet is passed, yet its effects, such as the 8px body margin tested below, still
    // appear.
    resolver = std::make_unique<StyleResolver>(
        std::vector<SheetSource>{{&user, CascadeOrigin::kUser}, {&author, CascadeOrigin::kAuthor}}, MediaEnvironment(),
        LengthEnvironment());
    tree = BuildBoxTree(document, *resolver, MatchContext());
  }

  // The style of the element with that id, from the box tree.
  const layout::Style& StyleOf(const std::string& id) const {
    const layout::Box* found = BoxOf(id);
    // BoxOf has already recorded the failure when it found nothing; the root's style only gives
    // the reference something valid to refer to, so the test can go on.
    return found ? found->style : tree.root->style;
  }

  // Walks the tree depth first with its own stack. The last child is popped first, so with a
  // duplicated id the box found would not be the first in document order; the pages here keep ids
  // unique.
  const layout::Box* BoxOf(const std::string& id) const {
    const layout::Box* found = nullptr;
    std::vector<const layout::Box*> stack{tree.root.get()};
    while (!stack.empty() && !found) {
      const layout::Box* box = stack.back();
      stack.pop_back();
      // The node_id is an index into tree.elements. A negative one has to be skipped before the
      // cast, which would turn it into a huge index.
      if (box->node_id >= 0) {
        const std::string* element_id = tree.elements[static_cast<size_t>(box->node_id)]->GetAttribute("id");
        if (element_id && *element_id == id) found = box;
      }
      for (const auto& child : box->children) stack.push_back(child.get());
    }
    // An ASSERT macro returns without a value and so cannot be used in a function that returns a
    // pointer; callers get null and must cope with it.
    EXPECT_TRUE(found) << id;
    return found;
  }

  dom::Document document;
  StyleSheet author;
  StyleSheet user;
  std::unique_ptr<StyleResolver> resolver;
  BoxTree tree;
};

TEST(CascadeTest, SpecificityOrderImportanceOriginsAndTheStyleAttribute) {
  Page page(R"(<div id=a class="x y">a</div><p id=b class=x style="color: #00f">b</p><p id=c class=x>c</p>)",
            R"css(
              #a { color: rgb(1, 2, 3) }
              .x.y { color: red }
              div { color: green }
              .x { margin-top: 5px; color: yellow !important }
              p.x { margin-top: 7px }
              #c { color: lime }
              p { font-size: 20px !important; margin-left: 0 }
            )css",
            "p { font-size: 30px !important; margin-left: 9px }  #c { margin-left: 3px }");
  // The id beats the classes and the type; then !important beats them all.
  EXPECT_EQ(page.StyleOf("a").color, 0xFFFFFF00u);
  // Only .x applies to this margin, since p.x needs another element type.
  EXPECT_EQ(page.StyleOf("a").margin[layout::kTop], Length::Px(5));
  // The style attribute's normal declaration loses to an important one of a sheet.
  EXPECT_EQ(page.StyleOf("b").color, 0xFFFFFF00u);
  // p.x has specificity (0,1,1) against (0,1,0) for .x, so 7px replaces 5px.
  EXPECT_EQ(page.StyleOf("b").margin[layout::kTop], Length::Px(7));
  // A user's important declaration beats the author's; an author's normal one beats the user's.
  EXPECT_EQ(page.StyleOf("c").font_size, 30);
  // Origin is weighed before specificity: the author's plain p (0,0,1) gives 0 and beats the
  // user's #c (1,0,0) with its 3px.
  EXPECT_EQ(page.StyleOf("c").margin[layout::kLeft], Length::Px(0));
}

TEST(CascadeTest, InheritanceInitialValuesRelativeUnitsAndTheUserAgentSheet) {
  Page page(R"(<body id=body><h1 id=h>Title <em id=em>x</em></h1><ul id=list><li id=item>i</li></ul>
               <div id=d style="border: 2px solid; color: blue; width: 50%; margin: 0 auto; line-height: 1.5">
               <span id=s style="font-size: 2em; border-color: inherit; padding: inherit; margin: initial">s</span>
               </div><div id=hidden hidden>x</div></body>)",
            "body { font: italic bold 12px/20px Georgia, 'Times New Roman', serif; color: #333 }"
            "h1 { font-size: 2rem }");
  const layout::Style& body = page.StyleOf("body");
  EXPECT_TRUE(body.italic);
  EXPECT_EQ(body.font_weight, 700);
  EXPECT_EQ(body.font_family, "Georgia, 'Times New Roman', serif");
  // In the font shorthand the length after the slash is the line height, and the 12px before it
  // the font size.
  EXPECT_EQ(body.line_height, Length::Px(20));
  EXPECT_EQ(body.margin[layout::kLeft], Length::Px(8));
  const layout::Style& heading = page.StyleOf("h");
  EXPECT_EQ(heading.display, layout::Display::kBlock);
  // rem counts from the root element's 16px, giving 32; counted from the body's 12px it would be
  // 24.
  EXPECT_EQ(heading.font_size, 32);
  // 0.67em of the heading's own size.
  EXPECT_FLOAT_EQ(heading.margin[layout::kTop].value, 0.67f * 32);
  EXPECT_EQ(heading.color, 0xFF333333u);
  EXPECT_TRUE(page.StyleOf("em").italic);
  EXPECT_EQ(page.StyleOf("list").padding[layout::kLeft], Length::Px(40));
  const layout::Style& div = page.StyleOf("d");
  // Borders take the text colour when they give none.
  EXPECT_EQ(div.border_color[layout::kTop], 0xFF0000FFu);
  EXPECT_EQ(div.border_width[layout::kTop], 2);
  EXPECT_EQ(div.width, Length::Percent(50));
  EXPECT_TRUE(div.margin[layout::kLeft].is_auto());
  const layout::Style& span = page.StyleOf("s");
  // The em in font-size refers to the parent's size: the div inherits 12px from the body, and 2 x
  // 12 is 24.
  EXPECT_EQ(span.font_size, 24);
  EXPECT_EQ(span.color, 0xFF0000FFu);
  EXPECT_EQ(span.border_color[layout::kTop], 0xFF0000FFu);
  // A line height without a unit is held as a percentage, and the span inherits that factor. Had
  // the div passed on a computed length, it would be 1.5 x 12 = 18px whatever the span's own font
  // size.
  EXPECT_EQ(span.line_height, Length::Percent(150));
  // The keyword initial gives the property's initial value, zero, not the value of the parent.
  EXPECT_EQ(span.margin[layout::kLeft], Length::Px(0));
  // Hidden elements, and the head, make no boxes.
  const size_t boxes_before = page.tree.elements.size();
  EXPECT_LT(boxes_before, page.document.node_count());
  for (const dom::Node* element : page.tree.elements) {
    EXPECT_FALSE(element->IsHtmlElement("head"));
    const std::string* id = element->GetAttribute("id");
    EXPECT_FALSE(id && *id == "hidden");
  }
}

TEST(CascadeTest, ComputedValuesWriteBackAsDeclarationsThatReadToTheSameStyle) {
  Page page(R"(<div id=d>x</div>)",
            "#d { display: flex; flex: 2 1 30%; justify-content: space-between; align-items: center;"
            " border-radius: 4px 50%; border-left: 3px dashed rgba(10, 20, 30, 0.5); background: #fafafa;"
            " position: absolute; top: -2px; z-index: 3; overflow: hidden auto; opacity: 0.25;"
            " text-decoration: underline; white-space: pre-wrap; gap: 4px 6px; max-width: none; min-height: 1in }");
  const layout::Style& style = page.StyleOf("d");
  EXPECT_EQ(style.flex_basis, Length::Percent(30));
  // Two radii alternate round the corners, so the second one lands at index 1.
  EXPECT_EQ(style.border_radius[1], Length::Percent(50));
  // Colours are packed as alpha, red, green, blue: 0.5 x 255 rounds to 0x80, and 10, 20, 30 are
  // 0A, 14, 1E.
  EXPECT_EQ(style.border_color[layout::kLeft], 0x800A141Eu);
  // A CSS inch is 96 pixels whatever the device.
  EXPECT_EQ(style.min_height, Length::Px(96));
  // Reading starts from a default style, so a property that was set above but is not written out,
  // or is read back differently, shows up in the comparison of the whole style.
  layout::Style read;
  for (const Declaration& declaration : ParseDeclarations(StyleText(style))) {
    EXPECT_TRUE(ApplyDeclaration(declaration.property, declaration.value, layout::Style(), LengthEnvironment(), read))
        << declaration.property << ": " << declaration.value;
  }
  EXPECT_EQ(read, style);
  // An invalid value leaves the style as it was, a shorthand included.
  layout::Style unchanged = style;
  // The first part, 1px, is valid alone. Setting the sides while still reading the value would
  // leave the margin half changed, which the comparison below would catch.
  EXPECT_FALSE(ApplyDeclaration("margin", "1px bogus", layout::Style(), LengthEnvironment(), unchanged));
  EXPECT_FALSE(ApplyDeclaration("width", "-3px", layout::Style(), LengthEnvironment(), unchanged));
  EXPECT_FALSE(ApplyDeclaration("no-such-property", "1px", layout::Style(), LengthEnvironment(), unchanged));
  EXPECT_EQ(unchanged, style);
}

TEST(CascadeTest, MediaQueries) {
  MediaEnvironment environment;
  environment.width = 700;
  environment.height = 500;
  environment.dark = true;
  environment.resolution = 2;
  // The environment is 700 x 500, so max-height: 499px fails by one pixel and the orientation is
  // landscape. In a comma list one match is enough: max-width: 100px fails but the dark scheme
  // carries the query. A resolution of 2dppx equals 192dpi, which meets a minimum of 2dppx and
  // misses one of 200dpi.
  const struct {
    const char* query;
    bool matches;
  } cases[] = {
      {"", true},
      {"screen", true},
      {"print", false},
      {"not print", true},
      {"(min-width: 600px)", true},
      {"(max-width: 600px)", false},
      {"screen and (min-width: 600px) and (max-height: 499px)", false},
      {"(max-width: 100px), (prefers-color-scheme: dark)", true},
      {"(prefers-color-scheme: light)", false},
      {"(orientation: landscape)", true},
      {"(min-resolution: 2dppx)", true},
      {"(min-resolution: 200dpi)", false},
      {"(hover: hover)", false},
      {"tv", false},
  };
  for (const auto& c : cases) EXPECT_EQ(MatchesMediaQueryList(c.query, environment), c.matches) << c.query;
}

TEST(CascadeTest, BoxTreeWrapsInlineRunsBesideBlocksAndBlockifiesFlexItems) {
  Page page(R"(<div id=mixed>text <b>bold</b><p>block</p>  </div><div id=flex style="display: flex">
               a <span id=item>b</span><br></div>)");
  const layout::Box* body = page.tree.root->children.back().get();
  const layout::Box& mixed = *body->children[0];
  // The text and the b share one anonymous box, so that the div holds only block-level children
  // beside the p. The spaces after the p make no box of their own, or there would be three.
  ASSERT_EQ(mixed.children.size(), 2u);
  EXPECT_EQ(mixed.children[0]->kind, layout::Box::Kind::kAnonymous);
  EXPECT_EQ(mixed.children[0]->children.size(), 2u);
  EXPECT_EQ(page.tree.elements[static_cast<size_t>(mixed.children[1]->node_id)]->local_name(), "p");
  const layout::Box& flex = *body->children[1];
  // The three items are the wrapped text, the span and the br.
  ASSERT_EQ(flex.children.size(), 3u);
  EXPECT_EQ(flex.children[0]->kind, layout::Box::Kind::kAnonymous);
  // A span is inline by default; being a flex item turns its computed display into block.
  EXPECT_EQ(page.StyleOf("item").display, layout::Display::kBlock);
}

TEST(CascadeTest, ListItemsGetMarkersByNestingNumberingStartAndValue) {
  Page page(R"(<ul><li id=a>x<ul><li id=b>y<ul><li id=c>z</li></ul></li></ul></li></ul>
               <ol start=" 7"><li id=d>d</li><li id=e value=20>e</li><li id=f>f</li></ol>
               <ol style="list-style: lower-roman inside"><li id=g>g</li></ol>
               <ul style="list-style: none"><li id=h>h</li></ul><div style="display: list-item" id=i>i</div>)");
  // Bullets change with the depth of ul nesting: disc, circle, small square. The leading space in
  // the start attribute is skipped, so d is 7. The value attribute resets the count to 20, and f
  // goes on from there with 21. The item g has an empty marker here because its marker is inside,
  // h because the list style is none, and i gets a disc without any list around it.
  const std::pair<const char*, const char*> outside[] = {{"a", "\u2022 "}, {"b", "\u25E6 "}, {"c", "\u25AA "},
                                                         {"d", "7. "},     {"e", "20. "},    {"f", "21. "},
                                                         {"g", ""},        {"h", ""},        {"i", "\u2022 "}};
  for (const auto& [id, marker] : outside) {
    const layout::Box* box = page.BoxOf(id);
    ASSERT_TRUE(box);
    EXPECT_EQ(box->marker, marker) << id;
  }
  // An inside marker is the item's first text.
  const layout::Box* inside = page.BoxOf("g");
  ASSERT_FALSE(inside->children.empty());
  EXPECT_EQ(inside->children[0]->text, "i. ");
}

TEST(CascadeTest, ImagesAndCanvasesAreReplacedBoxesOfTheirNaturalSize) {
  // Page is not used here, because it builds its tree without the callback that supplies image
  // content.
  dom::Document document;
  dom::BuildTreeFromHtml(R"(<canvas id=default></canvas><canvas id=sized width=40 height=abc></canvas>
      <img id=natural><img id=half style="height: 25px"><img id=given width=30 height=10 style="width: 60px">)",
                         document, nullptr);
  const StyleResolver resolver({}, MediaEnvironment(), LengthEnvironment());
  // A single pixel is enough: the sizes expected below follow from the 200 and 100 passed beside
  // the bitmap, not from its own dimensions.
  auto pixels = std::make_shared<const gfx::Bitmap>(
      *gfx::Bitmap::Allocate(1, 1, gfx::ColorType::kBgra8888, gfx::AlphaType::kPremultiplied));
  // Every image decoded at 200 x 100.
  const BoxTree tree = BuildBoxTree(document, resolver, MatchContext(), [&](const dom::Node& element) {
    return element.IsHtmlElement("img") ? ReplacedContent{pixels, 200, 100} : ReplacedContent{};
  });
  std::map<std::string, const layout::Box*> boxes;
  std::vector<const layout::Box*> stack{tree.root.get()};
  while (!stack.empty()) {
    const layout::Box* box = stack.back();
    stack.pop_back();
    if (box->node_id >= 0) {
      if (const std::string* id = tree.elements[static_cast<size_t>(box->node_id)]->GetAttribute("id"))
        boxes[*id] = box;
    }
    for (const auto& child : box->children) stack.push_back(child.get());
  }
  // A canvas is 300 x 150 unless its attributes say otherwise; abc is no number, so the sized one
  // keeps 150 as its height. The half image scales its width with the height: 25 x 200 / 100 = 50.
  // For the given image the attributes set the ratio, 30 to 10 in place of 200 to 100, so a styled
  // width of 60 makes the height 60 x 10 / 30 = 20.
  const struct {
    const char* id;
    float width, height;
    bool has_pixels;
  } cases[] = {
      {"default", 300, 150, false}, {"sized", 40, 150, false}, {"natural", 200, 100, true},
      {"half", 50, 25, true},       {"given", 60, 20, true},
  };
  for (const auto& c : cases) {
    // This has to come before the lookup: operator[] on a missing key would insert a null pointer,
    // which the next line dereferences.
    ASSERT_TRUE(boxes.count(c.id)) << c.id;
    const layout::Box& box = *boxes[c.id];
    EXPECT_EQ(box.style.width, Length::Px(c.width)) << c.id;
    EXPECT_EQ(box.style.height, Length::Px(c.height)) << c.id;
    EXPECT_EQ(box.style.display, layout::Display::kInlineBlock) << c.id;
    EXPECT_EQ(box.image != nullptr, c.has_pixels) << c.id;
    EXPECT_TRUE(box.children.empty()) << c.id;
  }
}

}  // namespace
}  // namespace css
