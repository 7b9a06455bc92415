/*
 * Builds documents and fragments from HTML and compares their shape, written as one line of text,
 * with the tree the HTML rules give; the node tests do the same after direct inserts, moves,
 * removals and clones. Shape is the common yardstick, and BodyShape puts a whole parse in front of
 * it. ScriptWatcher acts as the builder's client: it is called while the tree grows, notes what
 * the document holds when a script ends, and can change the tree or stop the build from there.
 */
#include "engine/renderer/dom/html_tree_builder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dom {
namespace {

// A compact picture of a small tree: name(children,...), texts quoted, comments as !"..".
std::string Shape(const Node& node) {
  switch (node.type()) {
    case NodeType::kText:
      return "\"" + node.data() + "\"";
    case NodeType::kComment:
      return "!\"" + node.data() + "\"";
    case NodeType::kDocumentType:
      return "doctype " + node.data();
    case NodeType::kDocument:
    case NodeType::kDocumentFragment:
    case NodeType::kElement:
      // These kinds may have children and share the code below. The switch has no default, so a
      // compiler can warn when a node type is added and not handled here.
      break;
  }
  std::string shape = node.type() == NodeType::kDocument           ? "#document"
                      : node.type() == NodeType::kDocumentFragment ? "#fragment"
                                                                   : node.local_name();
  // The prefix tells an svg element from an HTML element of the same name; the p inside
  // foreignObject shows none, which proves it went back to HTML.
  if (node.IsElement() && node.element_namespace() == ElementNamespace::kSvg) shape = "svg:" + shape;
  // Values are shown as stored, after the parser decoded them: data-a="&amp;&lt;" appears as
  // [data-a=&<].
  for (const auto& [name, value] : node.attributes()) shape += "[" + name + "=" + value + "]";
  // A node without children gets no parentheses, so an empty body is "body" and not "body()".
  if (!node.first_child()) return shape;
  shape += "(";
  for (const Node* child = node.first_child(); child; child = child->next_sibling()) {
    if (child != node.first_child()) shape += ",";
    // This recurses once per level, so it suits small trees only; the test of very deep nesting
    // walks with loops instead.
    shape += Shape(*child);
  }
  return shape + ")";
}

std::string BodyShape(std::string_view html) {
  Document document;
  BuildTreeFromHtml(html, document, nullptr);
  // A document without a body gives a text of its own, so it cannot pass for an empty body.
  return document.body() ? Shape(*document.body()) : "no body";
}

// In the misnested case, </b> ends the b while the i inside it is still open, so the rules open a
// second i beside b for the 3. A lone td likewise gets the tbody and tr it needs.
TEST(HtmlTreeBuilderTest, BuildsTheTreeTheHtmlRulesGive) {
  struct Case {
    const char* html;
    const char* body;
  } cases[] = {
      {"<p>a<p>b", "body(p(\"a\"),p(\"b\"))"},
      {"<table><td>x</table>", "body(table(tbody(tr(td(\"x\")))))"},
      {"<b>1<i>2</b>3</i>", "body(b(\"1\",i(\"2\")),i(\"3\"))"},
      {"<div id=x data-a=\"&amp;&lt;\">t</div>", "body(div[id=x][data-a=&<](\"t\"))"},
      {"<My-Widget a=1></my-widget>", "body(my-widget[a=1])"},
      {"<svg><foreignObject><p>x</p></foreignObject></svg>", "body(svg:svg(svg:foreignObject(p(\"x\"))))"},
      {"<ul><li>1<li>2</ul><!--c-->", "body(ul(li(\"1\"),li(\"2\")),!\"c\")"},
      {"", "body"},
  };
  for (const Case& c : cases) EXPECT_EQ(BodyShape(c.html), c.body) << c.html;
}

TEST(HtmlTreeBuilderTest, DocumentLevelNodesTitleAndIds) {
  Document document;
  BuildTreeFromHtml("<!DOCTYPE html><title>  A \n  b </title><p id=one>1</p><p id=one>2</p>", document, nullptr);
  EXPECT_EQ(Shape(document.root()),
            "#document(doctype html,html(head(title(\"  A \n  b \")),body(p[id=one](\"1\"),p[id=one](\"2\"))))");
  // title() trims and collapses white space, while the text node above keeps it as written.
  EXPECT_EQ(document.title(), "A b");
  ASSERT_NE(document.GetElementById("one"), nullptr);
  // Two elements share this id, and the first in tree order is the one found: "1", not "2".
  EXPECT_EQ(document.GetElementById("one")->TextContent(), "1");
  EXPECT_EQ(document.GetElementById(""), nullptr);
  EXPECT_EQ(document.GetElementById("two"), nullptr);
}

// Records, when each script is complete, what the document holds at that moment.
class ScriptWatcher : public TreeBuilderClient {
 public:
  struct Seen {
    std::string text;
    bool before_found;
    bool after_found;
  };

  // Elements the parser implies are reported as well, and a parent comes before its contents.
  BuildStep ElementInserted(Node& element) override {
    inserted.push_back(element.local_name());
    return BuildStep::kContinue;
  }
  BuildStep ElementFinished(Node& element) override {
    if (!element.IsHtmlElement("script")) return BuildStep::kContinue;
    Document& document = element.document();
    // The lookups run inside the call, so they show the document as it stands at the script's end;
    // once the build is over, both ids could be found.
    seen.push_back({element.TextContent(), document.GetElementById("before") != nullptr,
                    document.GetElementById("after") != nullptr});
    // The removal follows the record, so `seen` still tells that the element was there.
    if (remove_before_in_script) {
      if (Node* before = document.GetElementById("before")) before->Remove();
    }
    return stop_at_script ? BuildStep::kStop : BuildStep::kContinue;
  }

  bool remove_before_in_script = false;
  bool stop_at_script = false;
  std::vector<std::string> inserted;
  std::vector<Seen> seen;
};

// The div ahead of the script opens the body, so the script lands there and not in the head. The i
// in the last div shows whether building goes on below an element that came after the script.
constexpr char kScriptBetween[] = "<div id=before></div><script>run()</script><div id=after><i></i></div>";

TEST(HtmlTreeBuilderTest, AScriptSeesOnlyWhatCameBeforeIt) {
  Document document;
  ScriptWatcher watcher;
  EXPECT_EQ(BuildTreeFromHtml(kScriptBetween, document, &watcher), BuildStep::kContinue);
  ASSERT_EQ(watcher.seen.size(), 1u);
  EXPECT_EQ(watcher.seen[0].text, "run()");
  EXPECT_TRUE(watcher.seen[0].before_found);
  EXPECT_FALSE(watcher.seen[0].after_found);
  EXPECT_EQ(watcher.inserted, (std::vector<std::string>{"html", "head", "body", "div", "script", "div", "i"}));
  EXPECT_NE(document.GetElementById("after"), nullptr);
}

TEST(HtmlTreeBuilderTest, AScriptMayChangeTheTreeAndTheBuildGoesOn) {
  Document document;
  ScriptWatcher watcher;
  watcher.remove_before_in_script = true;
  BuildTreeFromHtml(kScriptBetween, document, &watcher);
  // The removed div was the script's previous sibling, and what follows must still be attached
  // after the script.
  EXPECT_EQ(Shape(*document.body()), "body(script(\"run()\"),div[id=after](i))");
}

TEST(HtmlTreeBuilderTest, StoppingAtAScriptBuildsNothingMore) {
  Document document;
  ScriptWatcher watcher;
  watcher.stop_at_script = true;
  EXPECT_EQ(BuildTreeFromHtml(kScriptBetween, document, &watcher), BuildStep::kStop);
  EXPECT_EQ(document.GetElementById("after"), nullptr);
  // The script was inserted before its end could stop the build, so it is the last entry.
  EXPECT_EQ(watcher.inserted.back(), "script");
}

TEST(HtmlTreeBuilderTest, AHundredThousandNestedElementsBuildWalkAndFree) {
  // object elements bound the parser's scope checks; most other elements make it walk the whole open-element
  // stack at every start tag, which is the parser's time, not this tree's stack.
  constexpr int kDepth = 100000;
  std::string html;
  for (int i = 0; i < kDepth; ++i) html += "<object>";
  html += "deep";
  auto document = std::make_unique<Document>();
  BuildTreeFromHtml(html, *document, nullptr);

  int depth = 0;
  const Node* deepest = document->body();
  // Ends at the innermost object element, whose first child is the text.
  while (deepest->first_child() && deepest->first_child()->IsElement()) {
    deepest = deepest->first_child();
    ++depth;
  }
  EXPECT_EQ(depth, kDepth);
  EXPECT_EQ(document->body()->TextContent(), "deep");
  int walked = 0;
  // The walk counts the root too, so the totals agree only if node_count() includes the document
  // node.
  for (const Node* n = &document->root(); n; n = NextInPreOrder(n, &document->root())) ++walked;
  EXPECT_EQ(walked, static_cast<int>(document->node_count()));
  // Frees the whole depth inside the test; a destructor that recursed per level could run out of
  // stack here.
  document.reset();
}

TEST(NodeTest, TreeChangesThatWouldBreakTheTreeAreRefused) {
  Document document;
  Node& outer = document.CreateElement("div");
  Node& inner = document.CreateElement("span");
  Node& text = document.CreateText("t");
  ASSERT_TRUE(outer.AppendChild(inner));
  ASSERT_TRUE(inner.AppendChild(text));

  Document other;
  Node& foreign = other.CreateElement("p");
  Node& stranger = document.CreateElement("b");
  struct Case {
    const char* what;
    Node& parent;
    Node& child;
    Node* reference;
  } refused[] = {
      {"a node into itself", outer, outer, nullptr},
      {"an ancestor into its descendant", inner, outer, nullptr},
      {"a child below a text", text, stranger, nullptr},
      {"the document node", outer, document.root(), nullptr},
      {"a node of another document", outer, foreign, nullptr},
      {"before a node that is no child", outer, stranger, &text},
  };
  for (const Case& c : refused) {
    // In the last case the reference is a grandchild of the parent, so it is in the tree and still
    // not valid. The tree is checked after the loop, because a false result alone does not show
    // that nothing changed.
    EXPECT_FALSE(c.parent.InsertBefore(c.child, c.reference)) << c.what;
  }
  EXPECT_EQ(Shape(outer), "div(span(\"t\"))") << "a refused change left the tree changed";
  // Two of the cases tried to insert this node, and a refusal must leave it without a parent.
  EXPECT_EQ(stranger.parent(), nullptr);
}

TEST(NodeTest, MovingAndRemovingKeepsSiblingLinksWhole) {
  Document document;
  Node& list = document.CreateElement("ul");
  Node& a = document.CreateElement("a");
  Node& b = document.CreateElement("b");
  Node& c = document.CreateElement("c");
  list.AppendChild(a);
  list.AppendChild(c);
  list.InsertBefore(b, &c);
  EXPECT_EQ(Shape(list), "ul(a,b,c)");
  // Appending a node that is already a child moves it: it must leave the front first, so that b
  // becomes the first child.
  list.AppendChild(a);
  EXPECT_EQ(Shape(list), "ul(b,c,a)");
  c.Remove();
  EXPECT_EQ(Shape(list), "ul(b,a)");
  // Shape follows only first_child and next_sibling, so the links that run backwards need checks
  // of their own.
  EXPECT_EQ(list.last_child(), &a);
  EXPECT_EQ(a.previous_sibling(), &b);
  EXPECT_EQ(c.parent(), nullptr);
  EXPECT_FALSE(c.IsConnected());
  // With only b and a left, this takes away the first child and then the only one, so both ends of
  // the list must become null.
  b.Remove();
  a.Remove();
  EXPECT_EQ(list.first_child(), nullptr);
  EXPECT_EQ(list.last_child(), nullptr);
}

// innerHTML and insertAdjacentHTML parse as the children of their context element, into a holder.
TEST(HtmlTreeBuilderTest, FragmentsParseInTheirContextElement) {
  struct Case {
    const char* context;
    const char* html;
    const char* shape;
  } cases[] = {
      {"div", "<p>a<p>b", "#fragment(p(\"a\"),p(\"b\"))"},
      // Table parts parse as such only where a table's rows may stand.
      {"div", "<td>x</td>", "#fragment(\"x\")"},
      {"tr", "<td>x</td>", "#fragment(td(\"x\"))"},
      {"ul", "<li>1<li>2", "#fragment(li(\"1\"),li(\"2\"))"},
      // Raw text stays text; an unknown context is an ordinary container.
      {"textarea", "<b>x</b>", "#fragment(\"<b>x</b>\")"},
      {"my-element", "<b>x</b>", "#fragment(b(\"x\"))"},
      {"div", "", "#fragment"},
      {"div", "<html><body><i>", "#fragment(i)"},
  };
  for (const Case& c : cases) {
    Document document;
    Node& context = document.CreateElement(c.context);
    Node& fragment = document.CreateDocumentFragment();
    BuildFragmentFromHtml(c.html, context, fragment);
    EXPECT_EQ(Shape(fragment), c.shape) << c.context << " " << c.html;
    // The context only chooses the parsing rules and receives no nodes: the same <td>x</td> gives
    // a bare text for div and a td for tr.
    EXPECT_EQ(context.first_child(), nullptr);
  }
}

TEST(NodeTest, ClonesCopyAttributesAndWithDeepTheWholeSubtree) {
  Document document;
  BuildTreeFromHtml("<ul id=a class=b><li>1<!--c--></li><li><b>2</b></li></ul>", document, nullptr);
  Node& list = *document.body()->first_child();
  Node& shallow = document.Clone(list, false);
  EXPECT_EQ(Shape(shallow), "ul[id=a][class=b]");
  Node& deep = document.Clone(list, true);
  EXPECT_EQ(Shape(deep), Shape(list));
  EXPECT_EQ(deep.parent(), nullptr);
  // Changes the copy only; if the two shared children, the original would lose its first li here.
  deep.first_child()->Remove();
  EXPECT_EQ(Shape(list), "ul[id=a][class=b](li(\"1\",!\"c\"),li(b(\"2\")))") << "the copy shares no node";
}

}  // namespace
}  // namespace dom
