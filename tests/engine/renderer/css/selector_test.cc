/*
 * Parses selector text and checks what it matches, what is refused, which specificity and rule key
 * it gets, and that extreme sizes are survived. The SelectorTest cases run against one fixture
 * document, and Matching turns the matched elements into a string of ids, so a table row compares
 * as plain text. The SelectorParserTest cases look only at the parsed result and need no document.
 * The limit test builds a tree of its own, far deeper than the fixture.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/renderer/css/selector_matcher.h"
#include "engine/renderer/css/selector_parser.h"
#include "engine/renderer/dom/document.h"
#include "engine/renderer/dom/html_tree_builder.h"

namespace css {
namespace {

// Every element of the fixture that matters carries an id, so that a case lists what it matches by ids.
constexpr char kFixture[] = R"(<!doctype html><html id=html><head id=head></head><body id=body>
<div id=main class="box  wide" lang="en-US" data-x="Hello World">
  <p id=p1 class=first>one</p>
  <p id=p2 title="a-b">two<span id=s1 class="x y"></span></p>
  <!-- a comment -->
  <section id=sec><p id=p3></p><em id=em1> </em><b id=b1><!-- only a comment --></b></section>
  <ul id=list><li id=l1>1<li id=l2 class=done>2<li id=l3>3<li id=l4 class=done>4<li id=l5>5</ul>
</div>
<form id=form><fieldset id=fs disabled><legend id=lg><input id=in_legend></legend><input id=in_fs></fieldset>
<input id=cb type=checkbox checked><input id=radio type=RADIO><input id=text type=text disabled>
<select id=sel><optgroup id=og disabled><option id=o1 selected>a</option></optgroup><option id=o2>b</option></select>
<a id=link href=x.html>x</a><a id=anchor>y</a></form>
<svg id=svg><foreignObject id=fo></foreignObject></svg>
</body></html>)";

// The test framework creates a new object for each TEST_F, so each test gets a freshly parsed
// document.
class SelectorTest : public ::testing::Test {
 protected:
  SelectorTest() { dom::BuildTreeFromHtml(kFixture, document_, nullptr); }

  dom::Node* ById(const char* id) { return document_.GetElementById(id); }

  // The ids of the elements the selector matches, in document order; "error" when it does not parse.
  std::string Matching(std::string_view text, const MatchContext& context = {}) {
    std::optional<SelectorList> list = ParseSelectorList(text);
    // This differs from an empty string, which means that the selector parsed but matched nothing,
    // as with [lang|=e].
    if (!list) return "error";
    std::string ids;
    // The walk passes over text and comment nodes as well as elements, so the matcher has to turn
    // those down itself.
    for (dom::Node* n = &document_.root(); n; n = dom::NextInPreOrder(n, &document_.root())) {
      if (!MatchesSelectorList(*list, *n, context)) continue;
      const std::string* id = n->GetAttribute("id");
      if (!ids.empty()) ids += ' ';
      // Each element of the fixture has an id, so a question mark in the result points to a match
      // that should not be there.
      ids += id ? *id : "?";
    }
    return ids;
  }

  dom::Document document_;
};

// Some rows turn on small details of the fixture. The value RADIO matches [type=radio] because
// HTML compares that attribute without regard to case, until the s flag forces an exact
// comparison. The p3 and b1 elements count as empty, the latter holding only a comment, while em1
// holds a space and does not. In #\70 1 the space ends the escape, so the id reads p1.
TEST_F(SelectorTest, MatchesTheElementsEachSelectorNames) {
  struct Case {
    // With "of", only the elements matching the inner selector are counted: among the .done items
    // l2 is first and l4 second, so :nth-child(2 of .done) gives l4. For -n + 2, n = 0 gives 2 and
    // n = 1 gives 1, hence l1 and l2. The of-type forms count each element name separately, which
    // is why :nth-last-of-type(1) finds a p, a section and a ul.
    const char* selector;
    // Disabling passes down from containers: in_fs is disabled by its fieldset and o1 by its
    // optgroup. The input inside the fieldset's first legend is exempt, so in_legend still counts
    // as enabled.
    const char* matches;
  } cases[] = {
      // Type, universal, id, class; type selectors ignore ASCII case for HTML elements only.
      {"P", "p1 p2 p3"},
      {"foreignObject", "fo"},
      {"foreignobject", ""},
      {"#p2", "p2"},
      {"#P2", ""},
      {".done", "l2 l4"},
      {".box.wide", "main"},
      {".x.y#s1", "s1"},
      {"*.first", "p1"},
      // Attributes: every operator, the legacy case-insensitive values, and the i and s flags.
      {"[title]", "p2"},
      {"[title=a-b]", "p2"},
      {"[data-x~=World]", "main"},
      {"[data-x~='Hello World']", ""},
      {"[lang|=en]", "main"},
      {"[lang|=en-US]", "main"},
      {"[lang|=e]", ""},
      {"[data-x^=Hell]", "main"},
      {"[data-x$=rld]", "main"},
      {"[data-x*='o W']", "main"},
      {"[data-x^='']", ""},
      {"[data-x=\"hello world\"]", ""},
      {"[data-x=\"hello world\" i]", "main"},
      {"[type=radio]", "radio"},
      {"[type=radio s]", ""},
      {"[TYPE=checkbox]", "cb"},
      // Combinators, with the backtracking a descendant combinator needs.
      {"div > p", "p1 p2"},
      {"div p", "p1 p2 p3"},
      {"p + p", "p2"},
      {"p ~ section", "sec"},
      {"#p1 ~ *", "p2 sec list"},
      {"body > div section > p", "p3"},
      {"div > section p", "p3"},
      {"html div > p span", "s1"},
      {"section ~ ul > .done + li", "l3 l5"},
      {"body>div>p>span", "s1"},
      // Logical pseudo-classes.
      {"li:not(.done)", "l1 l3 l5"},
      {"li:not(.done, :first-child)", "l3 l5"},
      {"p:is(#p1, #p3)", "p1 p3"},
      {":where(ul) > :is(.done)", "l2 l4"},
      {"li:is(:unknown, .done)", "l2 l4"},
      {"p:has(span)", "p2"},
      {"div:has(> section > p)", "main"},
      {"p:has(+ p)", "p1"},
      {"p:has(~ ul)", "p1 p2"},
      {"section:has(~ ul .done)", "sec"},
      {":is(section, ul):has(:empty)", "sec"},
      // Structural pseudo-classes.
      {"li:nth-child(2n+1)", "l1 l3 l5"},
      {"li:nth-child(even)", "l2 l4"},
      {"li:nth-child( -n + 2 )", "l1 l2"},
      {"li:nth-child(3)", "l3"},
      {"li:nth-last-child(2)", "l4"},
      {"li:nth-child(2 of .done)", "l4"},
      {"li:nth-last-child(1 of :not(.done))", "l5"},
      {"#main > :nth-of-type(2)", "p2"},
      {"#main > :nth-last-of-type(1)", "p2 sec list"},
      {"#main > p:first-of-type", "p1"},
      {"#sec > :only-of-type", "p3 em1 b1"},
      {"li:first-child, li:last-child", "l1 l5"},
      {"#sec :only-child", ""},
      {"#list :only-child", ""},
      {":root", "html"},
      {"#sec > :empty", "p3 b1"},
      // Form states.
      {":checked", "cb o1"},
      {"input:disabled", "in_fs text"},
      {"input:enabled", "in_legend cb radio"},
      {"option:disabled, optgroup:disabled", "og o1"},
      {"fieldset:disabled", "fs"},
      {":link", "link"},
      {":visited", ""},
      // Pseudo-elements name no element.
      {"p::before", ""},
      {"p:after", ""},
      // Escapes and comments read as CSS reads them.
      {"#p\\31", "p1"},
      {"#\\70 1", "p1"},
      {"p/* a */.first", "p1"},
      {"div/**/>/**/p", "p1 p2"},
  };
  for (const Case& c : cases) EXPECT_EQ(Matching(c.selector), c.matches) << c.selector;
}

TEST_F(SelectorTest, TheCallerSuppliesScopeFocusAndHover) {
  const MatchContext context{.scope = ById("main"), .focused = ById("text"), .hovered = ById("s1")};
  // Only the direct children of main match; p3 sits inside the section.
  EXPECT_EQ(Matching(":scope > p", context), "p1 p2");
  // A document node as the scope, or no scope at all as in the next line, makes :scope mean the
  // root element.
  EXPECT_EQ(Matching(":scope", {.scope = &document_.root()}), "html");
  EXPECT_EQ(Matching(":scope", {}), "html");
  EXPECT_EQ(Matching(":focus", context), "text");
  EXPECT_EQ(Matching("form:focus-within", context), "form");
  // Hover also covers the ancestors of the hovered element: s1 lies in p2, so p2 matches and p1
  // does not.
  EXPECT_EQ(Matching("p:hover, span:hover", context), "p2 s1");
  EXPECT_EQ(Matching(":hover", {}), "");
}

TEST(SelectorParserTest, RefusesWhatIsNoSelector) {
  // Several refusals hang on one token. After an attribute value only the flag i or s may follow,
  // so [a=b x] fails. In :nth-child(+ 2) the sign must touch the number, and n2 reads as a single
  // name. Only the child forms accept "of", not :nth-of-type. A pseudo-element has to end its
  // selector, so neither a class nor a descendant may come after ::before.
  const char* invalid[] = {
      "",
      " ",
      ",",
      "p,",
      ",p",
      "p..a",
      "#1a",
      ".",
      "#",
      "p >",
      "> p",
      "p > > q",
      "p ~",
      "[",
      "[=a]",
      "[a=]",
      "[a==b]",
      "[a=b c]",
      "[a=b x]",
      "[a~b]",
      ":unknown",
      "::unknown",
      ":not()",
      ":not(:unknown)",
      ":has()",
      ":has(:has(a))",
      ":nth-child()",
      ":nth-child(n2)",
      ":nth-child(+ 2)",
      ":nth-child(2n + + 1)",
      ":nth-child(odd of)",
      ":nth-of-type(2 of p)",
      "p::before span",
      "p::before.a",
      ":not(p::before)",
      "a)",
      "a b)",
      "p::first-line(a)",
      "a|b",
      "'a'",
      "p!",
  };
  for (const char* text : invalid) EXPECT_FALSE(ParseSelectorList(text)) << text;
  // The end of the text closes whatever is still open, be it a comment, a bracket or a
  // parenthesis. :is() and :where() take a forgiving list, in which unknown or empty entries are
  // dropped, whereas :not(:unknown) above is refused outright.
  const char* valid[] = {"p /* open comment",
                         "[a",
                         "[a=b",
                         ":is(p",
                         ":is()",
                         ":where(:unknown, ,)",
                         ":is(::before) a",
                         ":nth-child(2n- 1)",
                         ":nth-child(-n+3 of p, q)",
                         "p:first-line",
                         "*",
                         "-a",
                         "--a",
                         "a\\:b",
                         "p:HOVER"};
  for (const char* text : valid) EXPECT_TRUE(ParseSelectorList(text)) << text;
}

TEST(SelectorParserTest, GivesEachComplexSelectorItsSpecificityAndRuleKey) {
  // The triple counts ids, then classes with attributes and pseudo-classes, then types with
  // pseudo-elements. :is(), :not() and :has() add their strongest argument, so :is(#a, p) .c is
  // (1,0,0) + (0,1,0) = (1,1,0). :where() adds nothing, and :nth-child(2n of #a) adds its argument
  // to its own pseudo-class. The key comes from the last compound and prefers an id to a class to
  // a type; names inside a functional pseudo-class do not serve as keys.
  struct Case {
    const char* selector;
    Specificity specificity;
    RuleKey::Kind key;
    const char* key_name;
  } cases[] = {
      {"*", {0, 0, 0}, RuleKey::Kind::kNone, ""},
      {"LI", {0, 0, 1}, RuleKey::Kind::kType, "li"},
      {"ul li.done", {0, 1, 2}, RuleKey::Kind::kClass, "done"},
      {"#a.b[c]:hover", {1, 3, 0}, RuleKey::Kind::kId, "a"},
      {"li::marker", {0, 0, 2}, RuleKey::Kind::kType, "li"},
      {":where(#a) p", {0, 0, 1}, RuleKey::Kind::kType, "p"},
      {":is(#a, p) .c", {1, 1, 0}, RuleKey::Kind::kClass, "c"},
      {"p:not(.a, #b)", {1, 0, 1}, RuleKey::Kind::kType, "p"},
      {"p:has(> .a)", {0, 1, 1}, RuleKey::Kind::kType, "p"},
      {":nth-child(2n of #a)", {1, 1, 0}, RuleKey::Kind::kNone, ""},
      {":nth-of-type(2)", {0, 1, 0}, RuleKey::Kind::kNone, ""},
  };
  for (const Case& c : cases) {
    std::optional<SelectorList> list = ParseSelectorList(c.selector);
    ASSERT_TRUE(list) << c.selector;
    // Commas inside :is() or :not() must not split the list, so each row yields a single selector.
    ASSERT_EQ(list->selectors.size(), 1u) << c.selector;
    const ComplexSelector& selector = list->selectors[0];
    EXPECT_EQ(selector.specificity, c.specificity) << c.selector;
    EXPECT_EQ(selector.key.kind, c.key) << c.selector;
    EXPECT_EQ(selector.key.name, c.key_name) << c.selector;
  }
  std::optional<SelectorList> list = ParseSelectorList("a, #b, .c");
  ASSERT_TRUE(list);
  ASSERT_EQ(list->selectors.size(), 3u);
  // The parentheses are needed: the preprocessor would otherwise split the macro's arguments at
  // the commas inside the braces.
  EXPECT_EQ(list->selectors[1].specificity, (Specificity{1, 0, 0}));
}

TEST(SelectorParserTest, ReadsAnPlusBAsTheGrammarHasIt) {
  // The formula is an + b, so a lone number has a = 0 and a lone n has a = 1 and b = 0. A
  // coefficient too large for a signed 32-bit integer stops at its maximum, 2147483647, instead of
  // wrapping round.
  struct Case {
    const char* argument;
    int64_t a;
    int64_t b;
  } cases[] = {
      {"odd", 2, 1},      {"EVEN", 2, 0},  {"5", 0, 5},
      {"-5", 0, -5},      {"n", 1, 0},     {"-n+3", -1, 3},
      {"+3n - 2", 3, -2}, {"2n+ 1", 2, 1}, {"99999999999n", 2147483647, 0},
  };
  for (const Case& c : cases) {
    std::optional<SelectorList> list = ParseSelectorList(std::string(":nth-child(") + c.argument + ")");
    ASSERT_TRUE(list) << c.argument;
    // Each text holds one selector with one compound and one simple selector, so the first index
    // at each level leads to the formula.
    const NthFormula& nth = list->selectors[0].compounds[0].simples[0].nth;
    EXPECT_EQ(nth.a, c.a) << c.argument;
    EXPECT_EQ(nth.b, c.b) << c.argument;
  }
}

// Neither a long nor a deeply nested selector, nor a deep tree, may exhaust the stack.
TEST(SelectorLimitsTest, LongSelectorsAndDeepTreesFailOrMatchWithoutExhaustingTheStack) {
  std::string nested;
  for (int i = 0; i < 50000; ++i) nested += ":is(";
  nested += "p";
  // The missing parentheses are not the reason for the refusal, since the end of the text would
  // close them; the depth is.
  EXPECT_FALSE(ParseSelectorList(nested));

  std::string allowed;
  // The bound itself is still accepted, and one level more, added below, is refused.
  for (int i = 0; i < kMaxSelectorNesting; ++i) allowed += ":not(";
  allowed += "p";
  EXPECT_TRUE(ParseSelectorList(allowed));
  EXPECT_FALSE(ParseSelectorList(":not(" + allowed));

  // :where() forgives what it holds, but not a nesting past the bound.
  EXPECT_FALSE(ParseSelectorList(":where(" + nested + ")"));

  dom::Document document;
  dom::Node* parent = &document.root();
  for (int i = 0; i < 60000; ++i) {
    dom::Node& div = document.CreateElement("div");
    parent->AppendChild(div);
    parent = &div;
  }
  dom::Node& leaf = document.CreateElement("p");
  parent->AppendChild(leaf);

  std::string chain;
  // The chain asks for 50000 div ancestors and the leaf has 60000, so each part finds an element
  // of its own.
  for (int i = 0; i < 50000; ++i) chain += "div ";
  chain += "p";
  std::optional<SelectorList> long_chain = ParseSelectorList(chain);
  ASSERT_TRUE(long_chain);
  EXPECT_TRUE(MatchesSelectorList(*long_chain, leaf, {}));
  // There is no span, so each div is a dead end for the middle part. Climbing all the way up again
  // from each of the 60000 would take about 60000 x 60000 / 2 = 1.8 billion steps.
  std::optional<SelectorList> missing = ParseSelectorList("span div p");
  ASSERT_TRUE(missing);
  EXPECT_FALSE(MatchesSelectorList(*missing, leaf, {}));
  std::optional<SelectorList> has = ParseSelectorList(":root:has(p)");
  ASSERT_TRUE(has);
  // The root element is the outermost div, so :has() must search down through the whole depth to
  // reach the p.
  EXPECT_TRUE(MatchesSelectorList(*has, *document.document_element(), {}));
}

}  // namespace
}  // namespace css
