#include "engine/base/values/json_reader.h"

#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <utility>
#include <vector>

#include "engine/base/logging.h"

namespace base {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

// Length of the well-formed UTF-8 sequence at the start of `text` (Unicode table 3-7), or 0 when it is not one;
// then `*invalid_length` is the length of the maximal ill-formed subpart, which becomes one U+FFFD.
size_t WellFormedSequenceLength(std::string_view text, size_t* invalid_length) {
  const auto byte = [&text](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return 1;
  size_t length;
  unsigned char second_low = 0x80, second_high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) second_low = 0xA0;   // overlong
    if (lead == 0xED) second_high = 0x9F;  // surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) second_low = 0x90;   // overlong
    if (lead == 0xF4) second_high = 0x8F;  // beyond U+10FFFF
  } else {
    *invalid_length = 1;
    return 0;
  }
  for (size_t i = 1; i < length; ++i) {
    const unsigned char low = i == 1 ? second_low : 0x80;
    const unsigned char high = i == 1 ? second_high : 0xBF;
    if (i >= text.size() || byte(i) < low || byte(i) > high) {
      *invalid_length = i;
      return 0;
    }
  }
  return length;
}

// The text handed to the JSON library: the input itself unless an option asks for a change.
class PreparedText {
 public:
  explicit PreparedText(std::string_view text) : view_(text) {}

  std::string_view view() const { return view_; }

  void SkipPrefix(size_t length) { view_.remove_prefix(length); }

  // Replaces (or, without `replace`, reports) invalid UTF-8. Returns false for invalid text that is not replaced.
  bool FixUtf8(bool replace) {
    size_t i = 0;
    while (i < view_.size() && static_cast<unsigned char>(view_[i]) < 0x80) ++i;
    if (i == view_.size()) return true;  // ASCII, the common case

    std::string fixed(view_.substr(0, i));
    bool changed = false;
    while (i < view_.size()) {
      size_t invalid_length = 0;
      const size_t length = WellFormedSequenceLength(view_.substr(i), &invalid_length);
      if (length) {
        fixed.append(view_.substr(i, length));
        i += length;
        continue;
      }
      if (!replace) return false;
      fixed.append(kReplacementCharacter);
      i += invalid_length;
      changed = true;
    }
    if (changed) Adopt(std::move(fixed));
    return true;
  }

  // Blanks every comma that directly precedes a closing bracket, skipping strings and (when allowed) comments.
  // A comma right after an opening bracket or another comma is left alone: "[,]" and "[1,,]" stay errors.
  void BlankTrailingCommas(bool comments_allowed) {
    enum class State { kValue, kString, kStringEscape, kLineComment, kBlockComment };
    State state = State::kValue;
    char last_significant = '\0';
    std::optional<size_t> pending_comma;
    std::vector<size_t> commas_to_blank;
    for (size_t i = 0; i < view_.size(); ++i) {
      const char c = view_[i];
      switch (state) {
        case State::kString:
          if (c == '\\') state = State::kStringEscape;
          if (c == '"') state = State::kValue;
          continue;
        case State::kStringEscape:
          state = State::kString;
          continue;
        case State::kLineComment:
          if (c == '\n' || c == '\r') state = State::kValue;
          continue;
        case State::kBlockComment:
          if (c == '*' && i + 1 < view_.size() && view_[i + 1] == '/') {
            state = State::kValue;
            ++i;
          }
          continue;
        case State::kValue:
          break;
      }
      if (c == ' ' || c == '\t' || c == '\n' || c == '\r') continue;
      if (comments_allowed && c == '/' && i + 1 < view_.size() && (view_[i + 1] == '/' || view_[i + 1] == '*')) {
        state = view_[i + 1] == '/' ? State::kLineComment : State::kBlockComment;
        ++i;
        continue;
      }
      if ((c == ']' || c == '}') && pending_comma) commas_to_blank.push_back(*pending_comma);
      const bool after_separator = last_significant == '[' || last_significant == '{' || last_significant == ',';
      pending_comma = c == ',' && !after_separator ? std::optional<size_t>(i) : std::nullopt;
      if (c == '"') state = State::kString;
      last_significant = c;
    }
    if (commas_to_blank.empty()) return;
    std::string fixed(view_);
    for (size_t position : commas_to_blank) fixed[position] = ' ';
    Adopt(std::move(fixed));
  }

 private:
  void Adopt(std::string text) {
    storage_ = std::move(text);
    view_ = storage_;
  }

  std::string storage_;
  std::string_view view_;
};

// Builds the Value tree straight from the library's parse events, so the depth limit applies before anything
// deeper is built and no intermediate tree exists.
class ValueBuilder : public nlohmann::json_sax<nlohmann::json> {
 public:
  explicit ValueBuilder(size_t max_depth) : max_depth_(max_depth) {}

  std::optional<Value> TakeResult() { return std::move(root_); }
  const std::string& error() const { return error_; }

  bool null() override { return Add(Value()); }
  bool boolean(bool value) override { return Add(Value(value)); }
  bool number_integer(number_integer_t value) override { return AddInteger(value); }
  bool number_unsigned(number_unsigned_t value) override {
    if (value > static_cast<number_unsigned_t>(std::numeric_limits<int>::max())) {
      return Add(Value(static_cast<double>(value)));
    }
    return Add(Value(static_cast<int>(value)));
  }
  bool number_float(number_float_t value, const string_t&) override { return Add(Value(value)); }
  bool string(string_t& value) override { return Add(Value(std::move(value))); }
  bool binary(binary_t&) override {
    NOTREACHED() << "JSON text has no binary values";
    return false;
  }
  bool start_object(std::size_t) override { return Open(Value::Type::DICT); }
  bool key(string_t& key) override {
    key_ = std::move(key);
    return true;
  }
  bool end_object() override { return Close(); }
  bool start_array(std::size_t) override { return Open(Value::Type::LIST); }
  bool end_array() override { return Close(); }

  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& error) override {
    // The library's messages start with its own "[json.exception...] " tag.
    std::string_view message = error.what();
    if (size_t tag_end = message.find("] "); !message.empty() && message[0] == '[' && tag_end != message.npos) {
      message.remove_prefix(tag_end + 2);
    }
    error_ = message;
    return false;
  }

 private:
  bool AddInteger(int64_t value) {
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) {
      return Add(Value(static_cast<double>(value)));
    }
    return Add(Value(static_cast<int>(value)));
  }

  Value* Insert(Value&& value) {
    if (open_.empty()) {
      root_.emplace(std::move(value));
      return &*root_;
    }
    Value* parent = open_.back();
    if (Value::List* list = parent->GetIfList()) {
      list->Append(std::move(value));
      return &(*list)[list->size() - 1];
    }
    return parent->GetDict().Set(key_, std::move(value));
  }

  bool Add(Value&& value) {
    Insert(std::move(value));
    return true;
  }

  bool Open(Value::Type type) {
    if (open_.size() >= max_depth_) {
      error_ = "nesting is deeper than " + std::to_string(max_depth_) + " levels";
      return false;
    }
    // Elements of the new container are added only after it closes, so this pointer stays valid while open.
    open_.push_back(Insert(Value(type)));
    return true;
  }

  bool Close() {
    open_.pop_back();
    return true;
  }

  const size_t max_depth_;
  std::optional<Value> root_;
  std::vector<Value*> open_;
  std::string key_;
  std::string error_;
};

}  // namespace

std::optional<Value> JSONReader::Read(std::string_view json, int options, size_t max_depth) {
  return ReadAndReturnValueWithError(json, options, max_depth).value;
}

JSONReader::ValueWithError JSONReader::ReadAndReturnValueWithError(std::string_view json, int options,
                                                                   size_t max_depth) {
  ValueWithError result;
  PreparedText text(json);
  // The library skips a byte-order mark on its own; strict RFC reading refuses it.
  if (text.view().starts_with(kByteOrderMark)) {
    if (!(options & JSON_ALLOW_BYTE_ORDER_MARK)) {
      result.error_message = "unexpected byte-order mark at the start of the text";
      return result;
    }
    text.SkipPrefix(kByteOrderMark.size());
  }
  if (!text.FixUtf8(options & JSON_REPLACE_INVALID_CHARACTERS)) {
    result.error_message = "the text is not valid UTF-8";
    return result;
  }
  const bool comments_allowed = options & JSON_ALLOW_COMMENTS;
  if (options & JSON_ALLOW_TRAILING_COMMAS) text.BlankTrailingCommas(comments_allowed);

  ValueBuilder builder(max_depth);
  const bool parsed =
      nlohmann::json::sax_parse(text.view().begin(), text.view().end(), &builder, nlohmann::json::input_format_t::json,
                                /*strict=*/true, comments_allowed);
  if (!parsed) {
    result.error_message = builder.error().empty() ? "the text is not valid JSON" : builder.error();
    return result;
  }
  result.value = builder.TakeResult();
  return result;
}

}  // namespace base
