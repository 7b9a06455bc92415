/*
 * Turns the text of a CSS selector list into SelectorList data by recursive descent, reading
 * characters straight from the text with one cursor and no token stage. A list is read as complex
 * selectors, those as compounds joined by combinators, and a compound as simple selectors; a
 * pseudo-class argument leads back into the list parser one level deeper. Failure travels up as
 * nullopt until a forgiving list drops the entry or the whole parse ends, and too deep nesting
 * ends it in any case. Each finished selector carries its specificity and the RuleKey by which the
 * style resolver files its rule.
 */
#include "engine/renderer/css/selector_parser.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "engine/renderer/css/css_text.h"

namespace css {
namespace {

// Setting bit 0x20 turns an ASCII capital into its small letter ('A' 0x41 becomes 'a' 0x61). Other
// bytes, those of UTF-8 sequences included, pass through, and the locale plays no part.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c | 0x20) : c; }

std::string AsciiLower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = Lower(c);
  return lower;
}

bool IsNameStart(char c) {
  // Bytes from 0x80 up count as name characters, so non-ASCII UTF-8 text is accepted without
  // decoding. The cast matters where char is signed and such bytes would compare as negative.
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || static_cast<unsigned char>(c) >= 0x80;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

SimpleSelector Simple(SimpleSelector::Kind kind) {
  SimpleSelector simple;
  simple.kind = kind;
  return simple;
}

struct PseudoClassName {
  const char* name;
  PseudoClass pseudo_class;
};

// The pseudo-classes that take no argument.
constexpr PseudoClassName kPlainPseudoClasses[] = {
    {"first-child", PseudoClass::kFirstChild},
    {"last-child", PseudoClass::kLastChild},
    {"only-child", PseudoClass::kOnlyChild},
    {"first-of-type", PseudoClass::kFirstOfType},
    {"last-of-type", PseudoClass::kLastOfType},
    {"only-of-type", PseudoClass::kOnlyOfType},
    {"empty", PseudoClass::kEmpty},
    {"root", PseudoClass::kRoot},
    {"scope", PseudoClass::kScope},
    {"checked", PseudoClass::kChecked},
    {"disabled", PseudoClass::kDisabled},
    {"enabled", PseudoClass::kEnabled},
    {"focus", PseudoClass::kFocus},
    {"focus-visible", PseudoClass::kFocusVisible},
    {"focus-within", PseudoClass::kFocusWithin},
    {"hover", PseudoClass::kHover},
    {"active", PseudoClass::kActive},
    {"link", PseudoClass::kLink},
    {"any-link", PseudoClass::kAnyLink},
    {"visited", PseudoClass::kVisited},
};

// Kept apart from the plain names so that :not without an argument and :hover with one both fail
// the lookup.
constexpr PseudoClassName kFunctionalPseudoClasses[] = {
    {"not", PseudoClass::kNot},
    {"is", PseudoClass::kIs},
    {"where", PseudoClass::kWhere},
    {"has", PseudoClass::kHas},
    {"nth-child", PseudoClass::kNthChild},
    {"nth-last-child", PseudoClass::kNthLastChild},
    {"nth-of-type", PseudoClass::kNthOfType},
    {"nth-last-of-type", PseudoClass::kNthLastOfType},
};

struct PseudoElementName {
  const char* name;
  PseudoElement pseudo_element;
  // The four of CSS 2 may still be written with one colon.
  bool single_colon;
};

constexpr PseudoElementName kPseudoElements[] = {
    {"before", PseudoElement::kBefore, true},        {"after", PseudoElement::kAfter, true},
    {"first-line", PseudoElement::kFirstLine, true}, {"first-letter", PseudoElement::kFirstLetter, true},
    {"marker", PseudoElement::kMarker, false},       {"placeholder", PseudoElement::kPlaceholder, false},
    {"selection", PseudoElement::kSelection, false},
};

// Expects a lower-case name, as entries are compared byte for byte. The pointer refers to the
// static table.
const PseudoElementName* FindPseudoElement(std::string_view name) {
  for (const PseudoElementName& entry : kPseudoElements) {
    if (name == entry.name) return &entry;
  }
  return nullptr;
}

Specificity MaxSpecificity(const SelectorList& list) {
  Specificity max;
  for (const ComplexSelector& selector : list.selectors) max = std::max(max, selector.specificity);
  return max;
}

// The counts stand for ids, classes and types, in that order. :not(), :is() and :has() add nothing
// of their own and take the strongest selector of their argument, so :not(.a, #b) gives {1, 0, 0}.
Specificity SpecificityOf(const SimpleSelector& simple) {
  switch (simple.kind) {
    case SimpleSelector::Kind::kUniversal:
      return {};
    case SimpleSelector::Kind::kType:
      return {0, 0, 1};
    case SimpleSelector::Kind::kId:
      return {1, 0, 0};
    case SimpleSelector::Kind::kClass:
    case SimpleSelector::Kind::kAttribute:
      return {0, 1, 0};
    case SimpleSelector::Kind::kPseudoClass:
      break;
  }
  switch (simple.pseudo_class) {
    case PseudoClass::kWhere:
    case PseudoClass::kRelativeAnchor:
      return {};
    case PseudoClass::kNot:
    case PseudoClass::kIs:
    case PseudoClass::kHas:
      // The pointer is not tested here: ParsePseudoClass sets an argument for each of these three
      // before it returns one, even when an :is() list came out empty.
      return MaxSpecificity(*simple.argument);
    case PseudoClass::kNthChild:
    case PseudoClass::kNthLastChild: {
      // Counts as a class plus the strongest selector after "of": :nth-child(2n of #a) gives {1,
      // 1, 0}. Without "of" the argument is null.
      Specificity specificity{0, 1, 0};
      if (simple.argument) specificity += MaxSpecificity(*simple.argument);
      return specificity;
    }
    default:
      return {0, 1, 0};
  }
}

// Picks a feature that a matching element must have: the first id, else the first class, else the
// type. div.note.big gives class note, div.note#top gives id top, and a subject of just *,
// attributes or pseudo-classes gives kNone.
RuleKey KeyOf(const CompoundSelector& subject) {
  RuleKey key;
  for (const SimpleSelector& simple : subject.simples) {
    if (simple.kind == SimpleSelector::Kind::kId) return {RuleKey::Kind::kId, simple.name};
    if (simple.kind == SimpleSelector::Kind::kClass && key.kind != RuleKey::Kind::kClass) {
      key = {RuleKey::Kind::kClass, simple.name};
    } else if (simple.kind == SimpleSelector::Kind::kType && key.kind == RuleKey::Kind::kNone) {
      key = {RuleKey::Kind::kType, simple.name};
    }
  }
  return key;
}

// What a list may hold, by where it stands.
enum class ListKind {
  kTopLevel,   // the whole text; pseudo-elements allowed
  kComplex,    // :not(), :nth-child(An+B of S): every selector must parse
  kForgiving,  // :is(), :where(): selectors that fail drop out
  kRelative,   // :has(): relative selectors, every one must parse
};

// Serves one text. Each parsing method starts at the cursor and leaves it behind what it read;
// after a failure the cursor stays where reading stopped, so a caller that goes on has to restore
// it first, as ParseList does for forgiving lists.
class Parser {
 public:
  explicit Parser(std::string_view text) : text_(text) {}

  std::optional<SelectorList> ParseTopLevel() {
    std::optional<SelectorList> list = ParseList(ListKind::kTopLevel, 0);
    if (!list || at_ != text_.size()) return std::nullopt;
    return list;
  }

 private:
  bool AtEnd() const { return at_ >= text_.size(); }
  // Gives '\0' past the end, so comparing with a real character needs no bounds check. A NUL byte
  // in the text looks the same, which is why the end itself is tested with AtEnd().
  char Peek(size_t ahead = 0) const { return at_ + ahead < text_.size() ? text_[at_ + ahead] : '\0'; }

  // Comments count as nothing; the answer says whether white space was passed.
  bool SkipWhitespaceAndComments() {
    bool passed_whitespace = false;
    for (;;) {
      if (!AtEnd() && IsWhitespace(Peek())) {
        passed_whitespace = true;
        ++at_;
      } else if (Peek() == '/' && Peek(1) == '*') {
        SkipComments();
      } else {
        return passed_whitespace;
      }
    }
  }

  void SkipComments() {
    while (Peek() == '/' && Peek(1) == '*') {
      const size_t close = text_.find("*/", at_ + 2);
      at_ = close == std::string_view::npos ? text_.size() : close + 2;
    }
  }

  bool StartsEscape(size_t ahead = 0) const {
    return Peek(ahead) == '\\' && at_ + ahead + 1 <= text_.size() && !IsNewline(Peek(ahead + 1));
  }

  bool StartsIdentifier() const {
    // A hyphen needs a second hyphen, a name start or an escape behind it: -a and --a begin
    // identifiers, -1 does not.
    if (Peek() == '-') return Peek(1) == '-' || IsNameStart(Peek(1)) || StartsEscape(1);
    return IsNameStart(Peek()) || StartsEscape();
  }

  // The identifier at the cursor with its escapes undone; call only where StartsIdentifier().
  std::string ConsumeName() {
    std::string name;
    while (!AtEnd()) {
      if (StartsEscape()) {
        at_ = ConsumeEscape(text_, at_, &name);
      } else if (IsNameCharacter(Peek())) {
        name += Peek();
        ++at_;
      } else {
        break;
      }
    }
    return name;
  }

  std::optional<std::string> ConsumeIdentifier() {
    if (!StartsIdentifier()) return std::nullopt;
    return ConsumeName();
  }

  // A list up to its end: the end of the text at the top level, else the ")" that closes it (consumed; the end
  // of the text closes it too, as CSS closes every open block there).
  std::optional<SelectorList> ParseList(ListKind kind, int depth) {
    // The top level is depth 0, so arguments may nest kMaxSelectorNesting levels deep, which
    // bounds the recursion.
    if (depth > kMaxSelectorNesting) {
      too_deep_ = true;
      return std::nullopt;
    }
    SelectorList list;
    for (;;) {
      SkipWhitespaceAndComments();
      if (kind == ListKind::kForgiving && (AtEnd() || Peek() == ')' || Peek() == ',')) {
        // An empty entry of a forgiving list is no selector, and no fault.
      } else {
        const size_t start = at_;
        std::optional<ComplexSelector> selector = ParseComplex(kind, depth);
        // Has to come before the forgiving branch, which would otherwise take this failure for a
        // bad entry, drop it and parse on.
        if (too_deep_) return std::nullopt;
        if (selector) {
          list.selectors.push_back(std::move(*selector));
        } else if (kind == ListKind::kForgiving) {
          // The failed parse may have stopped inside a nested block, so the skip starts again at
          // the entry's first character with no bracket open. In :is(a, b(c,d), e) it passes the
          // inner comma, and a and e remain.
          at_ = start;
          SkipToEndOfEntry();
        } else {
          return std::nullopt;
        }
      }
      if (AtEnd()) return list;
      if (Peek() == ',') {
        // Going round again asks for another entry, so "a," fails, except in a forgiving list,
        // where an empty entry is passed over.
        ++at_;
        continue;
      }
      // No block is open at the top level, so a stray ")" there falls through to failure.
      if (Peek() == ')' && kind != ListKind::kTopLevel) {
        ++at_;
        return list;
      }
      return std::nullopt;
    }
  }

  // Past the entry of a forgiving list that did not parse: to the "," or ")" that ends it, blocks and strings
  // inside it skipped whole.
  void SkipToEndOfEntry() {
    // Round and square brackets share one count. The "," or ")" that ends the entry is left unread
    // for ParseList.
    size_t open_blocks = 0;
    while (!AtEnd()) {
      const char c = Peek();
      if (c == '\\') {
        // Takes the escaped character along, so an escaped comma or bracket ends nothing; the
        // bound covers a backslash at the end of the text.
        at_ = std::min(at_ + 2, text_.size());
        continue;
      }
      if (c == '"' || c == '\'') {
        // When ConsumeString finds no complete string, just the quote is passed, so the scan still
        // moves forward.
        at_ = ConsumeString(text_, at_, nullptr).value_or(at_ + 1);
        continue;
      }
      if (c == '/' && Peek(1) == '*') {
        SkipComments();
        continue;
      }
      if (c == '(' || c == '[') ++open_blocks;
      if ((c == ')' || c == ']') && open_blocks > 0) {
        --open_blocks;
      } else if ((c == ')' || c == ',') && open_blocks == 0) {
        return;
      }
      ++at_;
    }
  }

  std::optional<ComplexSelector> ParseComplex(ListKind kind, int depth) {
    // Left to right as written; turned round at the end.
    std::vector<CompoundSelector> compounds;
    // relations[i] stands between compounds[i] and compounds[i + 1], so there is one relation
    // fewer than compounds.
    std::vector<Relation> relations;
    Relation leading = Relation::kDescendant;
    // A relative selector may open with a combinator, as in :has(> img); without one its first
    // compound is a descendant of the anchor.
    if (kind == ListKind::kRelative) {
      if (std::optional<Relation> relation = ConsumeCombinator()) {
        leading = *relation;
        SkipWhitespaceAndComments();
      }
    }
    PseudoElement pseudo_element = PseudoElement::kNone;
    for (;;) {
      std::optional<CompoundSelector> compound = ParseCompound(kind, depth, &pseudo_element);
      if (!compound) return std::nullopt;
      compounds.push_back(std::move(*compound));
      const bool passed_whitespace = SkipWhitespaceAndComments();
      if (AtEnd() || Peek() == ',' || Peek() == ')') break;
      // Nothing follows a pseudo-element.
      if (pseudo_element != PseudoElement::kNone) return std::nullopt;
      // A written combinator takes precedence over the white space around it, so "a > b" holds one
      // relation. With neither, as in "[x]b", the selector fails.
      if (std::optional<Relation> relation = ConsumeCombinator()) {
        relations.push_back(*relation);
        SkipWhitespaceAndComments();
      } else if (passed_whitespace) {
        relations.push_back(Relation::kDescendant);
      } else {
        return std::nullopt;
      }
    }
    ComplexSelector selector;
    selector.pseudo_element = pseudo_element;
    // A pseudo-element counts like a type: p::before comes to {0, 0, 2}.
    if (pseudo_element != PseudoElement::kNone) selector.specificity.types += 1;
    // Stores the subject first, each compound with its relation to the one written on its left: "a
    // > b c" becomes c (kDescendant), b (kChild), a (kNone). The specificity is added before the
    // compound is moved away.
    for (size_t i = compounds.size(); i-- > 0;) {
      for (const SimpleSelector& simple : compounds[i].simples) selector.specificity += SpecificityOf(simple);
      compounds[i].relation = i > 0 ? relations[i - 1] : Relation::kNone;
      selector.compounds.push_back(std::move(compounds[i]));
    }
    if (kind == ListKind::kRelative) {
      // back() is the leftmost written compound at this point, so its relation has to be set
      // before the anchor is appended. The argument of :has(> b c) is stored as c, b (kChild),
      // anchor.
      selector.compounds.back().relation = leading;
      CompoundSelector anchor;
      SimpleSelector& simple = anchor.simples.emplace_back(Simple(SimpleSelector::Kind::kPseudoClass));
      simple.pseudo_class = PseudoClass::kRelativeAnchor;
      selector.compounds.push_back(std::move(anchor));
    }
    // The loop above breaks only after storing a compound, so front() exists; it is the subject
    // even when an anchor stands at the back.
    selector.key = KeyOf(selector.compounds.front());
    return selector;
  }

  // On nullopt the cursor has not moved, so ParseComplex can still take white space already passed
  // as the descendant combinator.
  std::optional<Relation> ConsumeCombinator() {
    Relation relation;
    switch (Peek()) {
      case '>':
        relation = Relation::kChild;
        break;
      case '+':
        relation = Relation::kNextSibling;
        break;
      case '~':
        relation = Relation::kSubsequentSibling;
        break;
      default:
        return std::nullopt;
    }
    ++at_;
    return relation;
  }

  // The pseudo-element is reported through the pointer because it belongs to the whole complex
  // selector, and ParseComplex refuses another compound after it. A compound may be empty if it
  // set one, so ::before alone parses.
  std::optional<CompoundSelector> ParseCompound(ListKind kind, int depth, PseudoElement* pseudo_element) {
    CompoundSelector compound;
    if (Peek() == '*') {
      ++at_;
      compound.simples.push_back(Simple(SimpleSelector::Kind::kUniversal));
    } else if (StartsIdentifier()) {
      SimpleSelector& type = compound.simples.emplace_back(Simple(SimpleSelector::Kind::kType));
      type.name_as_written = ConsumeName();
      type.name = AsciiLower(type.name_as_written);
    }
    for (;;) {
      SkipComments();
      const char c = Peek();
      // Nothing may be added behind a pseudo-element, so p::before.x and p::before:hover fail.
      if (*pseudo_element != PseudoElement::kNone && (c == '#' || c == '.' || c == '[' || c == ':')) {
        return std::nullopt;
      }
      if (c == '#' || c == '.') {
        ++at_;
        std::optional<std::string> name = ConsumeIdentifier();
        if (!name) return std::nullopt;
        SimpleSelector& simple =
            compound.simples.emplace_back(Simple(c == '#' ? SimpleSelector::Kind::kId : SimpleSelector::Kind::kClass));
        // Ids and classes keep their case, unlike the names of types, attributes and
        // pseudo-classes.
        simple.name = std::move(*name);
      } else if (c == '[') {
        ++at_;
        std::optional<SimpleSelector> attribute = ParseAttribute();
        if (!attribute) return std::nullopt;
        compound.simples.push_back(std::move(*attribute));
      } else if (c == ':') {
        ++at_;
        const bool element_colons = Peek() == ':';
        if (element_colons) ++at_;
        std::optional<std::string> name = ConsumeIdentifier();
        if (!name) return std::nullopt;
        const std::string lower = AsciiLower(*name);
        const PseudoElementName* element = FindPseudoElement(lower);
        // :before is accepted with one colon; :marker goes on to the pseudo-class lookup and fails
        // there, as does a pseudo-element name followed by "(".
        if (element && (element_colons || element->single_colon) && Peek() != '(') {
          // Pseudo-elements name parts of an element; the arguments of pseudo-classes match elements only.
          if (kind != ListKind::kTopLevel) return std::nullopt;
          *pseudo_element = element->pseudo_element;
          continue;
        }
        if (element_colons) return std::nullopt;
        std::optional<SimpleSelector> pseudo = ParsePseudoClass(lower, depth);
        if (!pseudo) return std::nullopt;
        compound.simples.push_back(std::move(*pseudo));
      } else {
        break;
      }
    }
    if (compound.simples.empty() && *pseudo_element == PseudoElement::kNone) return std::nullopt;
    return compound;
  }

  // Called with "[" already read. A bare [href] returns early with the operator it was created
  // with, and "[href" at the end of the text reads the same.
  std::optional<SimpleSelector> ParseAttribute() {
    SkipWhitespaceAndComments();
    std::optional<std::string> name = ConsumeIdentifier();
    if (!name) return std::nullopt;
    SimpleSelector attribute = Simple(SimpleSelector::Kind::kAttribute);
    attribute.name = AsciiLower(*name);
    attribute.name_as_written = std::move(*name);
    SkipWhitespaceAndComments();
    if (CloseBlock(']')) return attribute;
    constexpr std::pair<char, AttributeOperator> kOperators[] = {
        {'~', AttributeOperator::kIncludes}, {'|', AttributeOperator::kDashMatch}, {'^', AttributeOperator::kPrefix},
        {'$', AttributeOperator::kSuffix},   {'*', AttributeOperator::kSubstring},
    };
    if (Peek() == '=') {
      attribute.attribute_operator = AttributeOperator::kEquals;
      ++at_;
    } else {
      const auto* op = std::find_if(std::begin(kOperators), std::end(kOperators),
                                    [&](const auto& entry) { return entry.first == Peek(); });
      // These operators are two characters with nothing between them, so "~ =" fails.
      if (op == std::end(kOperators) || Peek(1) != '=') return std::nullopt;
      attribute.attribute_operator = op->second;
      at_ += 2;
    }
    SkipWhitespaceAndComments();
    // An unquoted value has to be an identifier: [tabindex="1"] parses and [tabindex=1] does not.
    if (Peek() == '"' || Peek() == '\'') {
      std::optional<size_t> after = ConsumeString(text_, at_, &attribute.value);
      if (!after) return std::nullopt;
      at_ = *after;
    } else if (std::optional<std::string> value = ConsumeIdentifier()) {
      attribute.value = std::move(*value);
    } else {
      return std::nullopt;
    }
    SkipWhitespaceAndComments();
    if (std::optional<std::string> flag = ConsumeIdentifier()) {
      const std::string lower = AsciiLower(*flag);
      if (lower == "i") {
        attribute.attribute_case = AttributeCase::kInsensitive;
      } else if (lower == "s") {
        attribute.attribute_case = AttributeCase::kSensitive;
      } else {
        return std::nullopt;
      }
      SkipWhitespaceAndComments();
    }
    if (!CloseBlock(']')) return std::nullopt;
    return attribute;
  }

  // Consumes the block's closing character; the end of the text closes it too.
  bool CloseBlock(char close) {
    if (AtEnd()) return true;
    if (Peek() != close) return false;
    ++at_;
    return true;
  }

  // Expects a lower-case name with the cursor right behind it, where a "(" decides which table is
  // searched.
  std::optional<SimpleSelector> ParsePseudoClass(const std::string& name, int depth) {
    SimpleSelector pseudo = Simple(SimpleSelector::Kind::kPseudoClass);
    const bool functional = Peek() == '(';
    const PseudoClassName* found = nullptr;
    auto find = [&](const auto& names) {
      for (const PseudoClassName& entry : names) {
        if (name == entry.name) found = &entry;
      }
    };
    if (functional) {
      find(kFunctionalPseudoClasses);
    } else {
      find(kPlainPseudoClasses);
    }
    if (!found) return std::nullopt;
    pseudo.pseudo_class = found->pseudo_class;
    if (!functional) return pseudo;
    ++at_;
    std::optional<SelectorList> argument;
    switch (pseudo.pseudo_class) {
      case PseudoClass::kNot:
        argument = ParseList(ListKind::kComplex, depth + 1);
        break;
      case PseudoClass::kIs:
      case PseudoClass::kWhere:
        argument = ParseList(ListKind::kForgiving, depth + 1);
        break;
      case PseudoClass::kHas:
        // :has() inside :has() would anchor relative selectors at two elements at once; it does not parse.
        if (in_has_) return std::nullopt;
        in_has_ = true;
        argument = ParseList(ListKind::kRelative, depth + 1);
        // Cleared whether or not the list parsed, since an enclosing forgiving list may drop this
        // entry and meet another :has() later.
        in_has_ = false;
        break;
      default:
        return ParseNthArguments(std::move(pseudo), depth);
    }
    if (!argument) return std::nullopt;
    if (argument->selectors.empty() && pseudo.pseudo_class != PseudoClass::kIs &&
        pseudo.pseudo_class != PseudoClass::kWhere) {
      return std::nullopt;
    }
    pseudo.argument = std::make_shared<const SelectorList>(std::move(*argument));
    return pseudo;
  }

  // The formula comes first for all four names, but "of" is read just for the two child forms;
  // elsewhere the word stays unread and CloseBlock fails on it.
  std::optional<SimpleSelector> ParseNthArguments(SimpleSelector pseudo, int depth) {
    SkipWhitespaceAndComments();
    std::optional<NthFormula> formula = ParseNthFormula();
    if (!formula) return std::nullopt;
    pseudo.nth = *formula;
    const bool passed_whitespace = SkipWhitespaceAndComments();
    const bool takes_of =
        pseudo.pseudo_class == PseudoClass::kNthChild || pseudo.pseudo_class == PseudoClass::kNthLastChild;
    if (takes_of && passed_whitespace && StartsIdentifier()) {
      if (AsciiLower(ConsumeName()) != "of" || !SkipWhitespaceAndComments()) return std::nullopt;
      // ParseList consumes the closing ")" itself, so this branch returns without CloseBlock.
      std::optional<SelectorList> of = ParseList(ListKind::kComplex, depth + 1);
      if (!of) return std::nullopt;
      pseudo.argument = std::make_shared<const SelectorList>(std::move(*of));
      return pseudo;
    }
    if (!CloseBlock(')')) return std::nullopt;
    return pseudo;
  }

  // Digits at the cursor as a number, held at the int32 range as CSS holds integers.
  std::optional<int64_t> ConsumeDigits() {
    if (!IsDigit(Peek())) return std::nullopt;
    int64_t value = 0;
    while (IsDigit(Peek())) {
      // Clamping at each step keeps the next value * 10 + 9 well inside int64, however many digits
      // follow: 9999999999 becomes 2147483647.
      value = std::min<int64_t>(value * 10 + (Peek() - '0'), std::numeric_limits<int32_t>::max());
      ++at_;
    }
    return value;
  }

  // odd, even, An+B, An, B: the sign of A and B sticks to them; the one between may stand apart.
  std::optional<NthFormula> ParseNthFormula() {
    // n and -n are identifiers too, so words that begin with n or a hyphen are left to the An+B
    // steps below.
    if (StartsIdentifier() && Lower(Peek()) != 'n' && Peek() != '-') {
      const std::string word = AsciiLower(ConsumeName());
      if (word == "odd") return NthFormula{2, 1};
      if (word == "even") return NthFormula{2, 0};
      return std::nullopt;
    }
    int64_t sign = 1;
    if (Peek() == '+' || Peek() == '-') {
      sign = Peek() == '-' ? -1 : 1;
      ++at_;
    }
    // Missing digits before n mean 1, so -n+3 gives {-1, 3}. A number without n gives a = 0: 5
    // becomes {0, 5}.
    std::optional<int64_t> digits = ConsumeDigits();
    if (Lower(Peek()) != 'n') {
      if (!digits) return std::nullopt;
      return NthFormula{0, sign * *digits};
    }
    ++at_;
    NthFormula formula{sign * digits.value_or(1), 0};
    const size_t after_n = at_;
    SkipWhitespaceAndComments();
    if (Peek() != '+' && Peek() != '-') {
      // Gives back the white space after n, because ParseNthArguments has to see it before "of",
      // as in "2n of .a". The next check refuses "2nx".
      at_ = after_n;
      if (IsNameCharacter(Peek()) || Peek() == '\\') return std::nullopt;
      return formula;
    }
    const int64_t b_sign = Peek() == '-' ? -1 : 1;
    ++at_;
    SkipWhitespaceAndComments();
    // "2n+1" and "2n + 1" both give {2, 1}; "2n + -1" fails because digits must follow the first
    // sign.
    std::optional<int64_t> b = ConsumeDigits();
    if (!b) return std::nullopt;
    formula.b = b_sign * *b;
    return formula;
  }

  // A view, so the caller's text has to outlive the parser.
  std::string_view text_;
  size_t at_ = 0;
  // Not cleared once set, so the whole parse ends in nullopt.
  bool too_deep_ = false;
  bool in_has_ = false;
};

}  // namespace

// True when position equals a * n + b for some n of zero or more. With {-1, 3}, position 2 has
// offset -1 and quotient 1 and matches; position 4 has offset 1 and quotient -1 and does not. The
// case a == 0 comes first because dividing by zero is undefined.
bool NthFormula::Matches(int64_t position) const {
  if (a == 0) return position == b;
  const int64_t offset = position - b;
  return offset % a == 0 && offset / a >= 0;
}

std::optional<SelectorList> ParseSelectorList(std::string_view text) {
  Parser parser(text);
  std::optional<SelectorList> list = parser.ParseTopLevel();
  if (list && list->selectors.empty()) return std::nullopt;
  return list;
}

}  // namespace css
