/*
 * Implements a tree of nulls, scalars, strings, blobs, dictionaries and lists held in a variant. A
 * Dict keeps its entries sorted by key with each child in its own allocation, so lookups are
 * binary searches and every insertion has to preserve the order. The Find and GetIf families
 * answer a missing or differently typed value with null or nullopt, while the plain Get accessors
 * CHECK the type. Deep copies go through Clone, which recurses between Value, Dict and List. Debug
 * text and stream output of the three are built by converting the tree to JSON first.
 */
#include "engine/base/values/values.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <ostream>

#include "engine/base/logging.h"

namespace base {

namespace {

// Declared ahead because the Dict and List overloads call it for their children, and it calls them
// in turn.
nlohmann::json ToDebugJson(const Value& value);

nlohmann::json ToDebugJson(const Value::Dict& dict) {
  nlohmann::json object = nlohmann::json::object();
  for (const auto& [key, child] : dict) object[key] = ToDebugJson(child);
  return object;
}

nlohmann::json ToDebugJson(const Value::List& list) {
  nlohmann::json array = nlohmann::json::array();
  for (const Value& child : list) array.push_back(ToDebugJson(child));
  return array;
}

// Debug text goes through the JSON library for its escaping and number formatting; what JSON cannot hold
// (binary, infinities) is described in a string instead.
nlohmann::json ToDebugJson(const Value& value) {
  switch (value.type()) {
    case Value::Type::NONE:
      return nullptr;
    case Value::Type::BOOLEAN:
      return value.GetBool();
    case Value::Type::INTEGER:
      return value.GetInt();
    case Value::Type::DOUBLE:
      // dump() would write a non-finite number as null, which would look like a NONE value; as
      // text it stays visible, for example as "inf".
      if (!std::isfinite(value.GetDouble())) return std::to_string(value.GetDouble());
      return value.GetDouble();
    case Value::Type::STRING:
      return value.GetString();
    case Value::Type::BINARY:
      // Only the size is shown: a blob of three bytes prints as "<binary: 3 bytes>".
      return "<binary: " + std::to_string(value.GetBlob().size()) + " bytes>";
    case Value::Type::DICT:
      return ToDebugJson(value.GetDict());
    case Value::Type::LIST:
      return ToDebugJson(value.GetList());
  }
  NOTREACHED();
  return nullptr;
}

// Overload resolution on Node picks the matching ToDebugJson. The replace handler keeps dump()
// from throwing when a string holds invalid UTF-8.
template <typename Node>
std::string DebugText(const Node& node) {
  return ToDebugJson(node).dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

// ---- Value::Dict ----

Value::Dict::Dict() = default;
Value::Dict::Dict(Dict&&) noexcept = default;
Value::Dict& Value::Dict::operator=(Dict&&) noexcept = default;
Value::Dict::~Dict() = default;

// The source is already sorted, so appending its entries one after another keeps the copy sorted
// without any search. Each child is cloned into an allocation of its own, so the two dictionaries
// share nothing.
Value::Dict Value::Dict::Clone() const {
  Dict copy;
  copy.storage_.reserve(storage_.size());
  for (const auto& [key, value] : storage_) copy.storage_.emplace_back(key, std::make_unique<Value>(value->Clone()));
  return copy;
}

namespace {

// Finds the first entry whose key is not less than `key`, or `end`. Comparing against a
// string_view avoids building a std::string for each lookup, and the template serves both the
// const and the mutable iterators. It relies on the entries being sorted by the same comparison.
template <typename Iterator>
Iterator LowerBoundOf(Iterator begin, Iterator end, std::string_view key) {
  return std::lower_bound(begin, end, key,
                          [](const auto& entry, std::string_view wanted) { return entry.first < wanted; });
}

}  // namespace

Value::Dict::Storage::iterator Value::Dict::LowerBound(std::string_view key) {
  return LowerBoundOf(storage_.begin(), storage_.end(), key);
}

Value::Dict::Storage::const_iterator Value::Dict::LowerBound(std::string_view key) const {
  return LowerBoundOf(storage_.begin(), storage_.end(), key);
}

// The lower bound may be a different key, hence the equality test: with keys "a" and "c", looking
// for "b" lands on "c" and gives null.
const Value* Value::Dict::Find(std::string_view key) const {
  auto it = LowerBound(key);
  return it == storage_.end() || it->first != key ? nullptr : it->second.get();
}

// The pointer refers to the child's own allocation, so it survives insertions and removals of
// other keys. It dangles once this key is removed or extracted.
Value* Value::Dict::Find(std::string_view key) {
  auto it = LowerBound(key);
  return it == storage_.end() || it->first != key ? nullptr : it->second.get();
}

// A missing key and a value of another type both give nullopt; callers that must tell them apart
// need Find.
std::optional<bool> Value::Dict::FindBool(std::string_view key) const {
  const Value* value = Find(key);
  return value ? value->GetIfBool() : std::nullopt;
}

std::optional<int> Value::Dict::FindInt(std::string_view key) const {
  const Value* value = Find(key);
  return value ? value->GetIfInt() : std::nullopt;
}

// Integers are accepted as well, through GetIfDouble: a stored 3 comes back as 3.0.
std::optional<double> Value::Dict::FindDouble(std::string_view key) const {
  const Value* value = Find(key);
  return value ? value->GetIfDouble() : std::nullopt;
}

const std::string* Value::Dict::FindString(std::string_view key) const {
  const Value* value = Find(key);
  return value ? value->GetIfString() : nullptr;
}

std::string* Value::Dict::FindString(std::string_view key) {
  Value* value = Find(key);
  return value ? value->GetIfString() : nullptr;
}

const Value::BlobStorage* Value::Dict::FindBlob(std::string_view key) const {
  const Value* value = Find(key);
  return value ? value->GetIfBlob() : nullptr;
}

const Value::Dict* Value::Dict::FindDict(std::string_view key) const {
  const Value* value = Find(key);
  return value ? value->GetIfDict() : nullptr;
}

Value::Dict* Value::Dict::FindDict(std::string_view key) {
  Value* value = Find(key);
  return value ? value->GetIfDict() : nullptr;
}

const Value::List* Value::Dict::FindList(std::string_view key) const {
  const Value* value = Find(key);
  return value ? value->GetIfList() : nullptr;
}

Value::List* Value::Dict::FindList(std::string_view key) {
  Value* value = Find(key);
  return value ? value->GetIfList() : nullptr;
}

// Inserts or replaces, and returns the stored value. Replacing assigns into the existing child
// instead of allocating a new one, so pointers obtained earlier from Find stay valid and see the
// new value, though pointers to its former contents do not.
Value* Value::Dict::Set(std::string_view key, Value&& value) {
  // Keys that come in ascending order (copies, sorted sources) append without a search.
  auto it = storage_.empty() || storage_.back().first < key ? storage_.end() : LowerBound(key);
  if (it != storage_.end() && it->first == key) {
    // Moved out first: `value` may live inside the value it replaces.
    Value incoming(std::move(value));
    *it->second = std::move(incoming);
    return it->second.get();
  }
  // `it` is the first greater key or the end, so inserting in front of it keeps the order: "b"
  // goes between "a" and "c".
  return storage_.emplace(it, std::string(key), std::make_unique<Value>(std::move(value)))->second.get();
}

Value* Value::Dict::Set(std::string_view key, bool value) { return Set(key, Value(value)); }
Value* Value::Dict::Set(std::string_view key, int value) { return Set(key, Value(value)); }
Value* Value::Dict::Set(std::string_view key, double value) { return Set(key, Value(value)); }
Value* Value::Dict::Set(std::string_view key, std::string_view value) { return Set(key, Value(value)); }
// Without this overload a string literal would pick the bool one, because pointer to bool is a
// standard conversion and is preferred to constructing a string_view.
Value* Value::Dict::Set(std::string_view key, const char* value) { return Set(key, Value(value)); }
Value* Value::Dict::Set(std::string_view key, std::string&& value) { return Set(key, Value(std::move(value))); }
Value* Value::Dict::Set(std::string_view key, BlobStorage&& value) { return Set(key, Value(std::move(value))); }
Value* Value::Dict::Set(std::string_view key, Dict&& value) { return Set(key, Value(std::move(value))); }
Value* Value::Dict::Set(std::string_view key, List&& value) { return Set(key, Value(std::move(value))); }

bool Value::Dict::Remove(std::string_view key) {
  auto it = LowerBound(key);
  if (it == storage_.end() || it->first != key) return false;
  storage_.erase(it);
  return true;
}

// The value is moved out before the entry is erased, since erasing destroys the child. Unlike
// Remove, this hands the contents to the caller.
std::optional<Value> Value::Dict::Extract(std::string_view key) {
  auto it = LowerBound(key);
  if (it == storage_.end() || it->first != key) return std::nullopt;
  std::optional<Value> result(std::move(*it->second));
  storage_.erase(it);
  return result;
}

std::string Value::Dict::DebugString() const { return DebugText(*this); }

// Both sides are sorted with unique keys, so walking them in step is enough and the order of
// insertion does not matter. The size check lets the loop test only one iterator. Children are
// compared by value, not by pointer.
bool operator==(const Value::Dict& a, const Value::Dict& b) {
  if (a.storage_.size() != b.storage_.size()) return false;
  for (auto ia = a.storage_.begin(), ib = b.storage_.begin(); ia != a.storage_.end(); ++ia, ++ib) {
    if (ia->first != ib->first || !(*ia->second == *ib->second)) return false;
  }
  return true;
}

// ---- Value::List ----

Value::List::List() = default;
Value::List::List(List&&) noexcept = default;
Value::List& Value::List::operator=(List&&) noexcept = default;
Value::List::~List() = default;

Value::List Value::List::Clone() const {
  List copy;
  copy.storage_.reserve(storage_.size());
  for (const Value& value : storage_) copy.storage_.push_back(value.Clone());
  return copy;
}

// An index equal to the size fails the CHECK too, so an empty list accepts no index.
const Value& Value::List::operator[](size_t index) const {
  CHECK_LT(index, storage_.size());
  return storage_[index];
}

Value& Value::List::operator[](size_t index) {
  CHECK_LT(index, storage_.size());
  return storage_[index];
}

// Elements live directly in the list's storage, so growth may move them: references, pointers and
// iterators to elements must not be kept across an Append, unlike pointers to the children of a
// Dict.
void Value::List::Append(Value&& value) { storage_.push_back(std::move(value)); }
void Value::List::Append(bool value) { storage_.emplace_back(value); }
void Value::List::Append(int value) { storage_.emplace_back(value); }
void Value::List::Append(double value) { storage_.emplace_back(value); }
void Value::List::Append(std::string_view value) { storage_.emplace_back(value); }
void Value::List::Append(const char* value) { storage_.emplace_back(value); }
void Value::List::Append(std::string&& value) { storage_.emplace_back(std::move(value)); }
void Value::List::Append(Dict&& value) { storage_.emplace_back(std::move(value)); }
void Value::List::Append(List&& value) { storage_.emplace_back(std::move(value)); }

// List iterators are pointers, so the position is turned into an index for the storage and the
// result back into a pointer. The end position fails the CHECK. Erasing the last of three elements
// returns data() + 2, which is then the end; otherwise the result is the element that moved into
// the gap.
Value::List::iterator Value::List::erase(const_iterator pos) {
  CHECK(pos >= cbegin() && pos < cend());
  auto next = storage_.erase(storage_.begin() + (pos - cbegin()));
  return storage_.data() + (next - storage_.begin());
}

std::string Value::List::DebugString() const { return DebugText(*this); }

bool operator==(const Value::List& a, const Value::List& b) { return a.storage_ == b.storage_; }

// ---- Value ----

Value::Value() = default;

// Builds the zero or empty value of a type. NONE changes nothing because a default-constructed
// Value is already null.
Value::Value(Type type) {
  switch (type) {
    case Type::NONE:
      break;
    case Type::BOOLEAN:
      data_.emplace<bool>(false);
      break;
    case Type::INTEGER:
      data_.emplace<int>(0);
      break;
    case Type::DOUBLE:
      data_.emplace<double>(0.0);
      break;
    case Type::STRING:
      data_.emplace<std::string>();
      break;
    case Type::BINARY:
      data_.emplace<BlobStorage>();
      break;
    case Type::DICT:
      data_.emplace<Dict>();
      break;
    case Type::LIST:
      data_.emplace<List>();
      break;
  }
}

Value::Value(bool value) : data_(value) {}
Value::Value(int value) : data_(value) {}
Value::Value(double value) : data_(value) {}
Value::Value(std::string_view value) : data_(std::string(value)) {}
// `value` must not be null, as std::string cannot be built from a null pointer. The overload also
// keeps literals from turning into booleans.
Value::Value(const char* value) : data_(std::string(value)) {}
Value::Value(std::string&& value) noexcept : data_(std::move(value)) {}
Value::Value(const BlobStorage& value) : data_(value) {}
Value::Value(BlobStorage&& value) noexcept : data_(std::move(value)) {}
Value::Value(Dict&& value) noexcept : data_(std::move(value)) {}
Value::Value(List&& value) noexcept : data_(std::move(value)) {}

// A moved-from variant still holds the same alternative, so a Value whose dictionary was moved
// away remains a dictionary and does not become null.
Value::Value(Value&&) noexcept = default;
Value& Value::operator=(Value&&) noexcept = default;
Value::~Value() = default;

// Makes a deep copy of the same type. Containers use their own Clone, which comes back here for
// every child, so the recursion is as deep as the tree.
Value Value::Clone() const {
  switch (type()) {
    case Type::NONE:
      return Value();
    case Type::BOOLEAN:
      return Value(GetBool());
    case Type::INTEGER:
      return Value(GetInt());
    case Type::DOUBLE:
      return Value(GetDouble());
    case Type::STRING:
      return Value(std::string_view(GetString()));
    case Type::BINARY:
      return Value(GetBlob());
    case Type::DICT:
      return Value(GetDict().Clone());
    case Type::LIST:
      return Value(GetList().Clone());
  }
  NOTREACHED();
  return Value();
}

const char* Value::GetTypeName(Type type) {
  switch (type) {
    case Type::NONE:
      return "null";
    case Type::BOOLEAN:
      return "boolean";
    case Type::INTEGER:
      return "integer";
    case Type::DOUBLE:
      return "double";
    case Type::STRING:
      return "string";
    case Type::BINARY:
      return "binary";
    case Type::DICT:
      return "dictionary";
    case Type::LIST:
      return "list";
  }
  return "unknown";
}

std::optional<bool> Value::GetIfBool() const {
  if (const bool* held = std::get_if<bool>(&data_)) return *held;
  return std::nullopt;
}

// Doubles are not converted, not even whole ones: a stored 3.0 gives nullopt here, although
// GetIfDouble accepts an integer.
std::optional<int> Value::GetIfInt() const {
  if (const int* held = std::get_if<int>(&data_)) return *held;
  return std::nullopt;
}

std::optional<double> Value::GetIfDouble() const {
  if (const double* held = std::get_if<double>(&data_)) return *held;
  // Widening loses nothing, since a double represents every 32-bit integer exactly.
  if (const int* held = std::get_if<int>(&data_)) return *held;
  return std::nullopt;
}

// The pointers returned by this group refer into this Value and end with the alternative it holds,
// so assigning another type to it invalidates them.
const std::string* Value::GetIfString() const { return std::get_if<std::string>(&data_); }
std::string* Value::GetIfString() { return std::get_if<std::string>(&data_); }
const Value::BlobStorage* Value::GetIfBlob() const { return std::get_if<BlobStorage>(&data_); }
const Value::Dict* Value::GetIfDict() const { return std::get_if<Dict>(&data_); }
Value::Dict* Value::GetIfDict() { return std::get_if<Dict>(&data_); }
const Value::List* Value::GetIfList() const { return std::get_if<List>(&data_); }
Value::List* Value::GetIfList() { return std::get_if<List>(&data_); }

namespace {

// Returns a reference to the held alternative, const when `data` is const. `actual` serves only
// the message, which reads like "value is list, not string".
template <typename Held, typename Variant>
auto& GetChecked(Variant& data, Value::Type expected, Value::Type actual) {
  auto* held = std::get_if<Held>(&data);
  CHECK(held) << "value is " << Value::GetTypeName(actual) << ", not " << Value::GetTypeName(expected);
  return *held;
}

}  // namespace

bool Value::GetBool() const { return GetChecked<bool>(data_, Type::BOOLEAN, type()); }
int Value::GetInt() const { return GetChecked<int>(data_, Type::INTEGER, type()); }

double Value::GetDouble() const {
  // Tested first because GetChecked<double> would fail on a stored integer.
  if (const int* held = std::get_if<int>(&data_)) return *held;
  return GetChecked<double>(data_, Type::DOUBLE, type());
}

const std::string& Value::GetString() const { return GetChecked<std::string>(data_, Type::STRING, type()); }
std::string& Value::GetString() { return GetChecked<std::string>(data_, Type::STRING, type()); }
const Value::BlobStorage& Value::GetBlob() const { return GetChecked<BlobStorage>(data_, Type::BINARY, type()); }
const Value::Dict& Value::GetDict() const { return GetChecked<Dict>(data_, Type::DICT, type()); }
Value::Dict& Value::GetDict() { return GetChecked<Dict>(data_, Type::DICT, type()); }
const Value::List& Value::GetList() const { return GetChecked<List>(data_, Type::LIST, type()); }
Value::List& Value::GetList() { return GetChecked<List>(data_, Type::LIST, type()); }

// Callable only on an rvalue, as in std::move(value).TakeString(). The type is checked by
// GetString before anything moves.
std::string Value::TakeString() && { return std::move(GetString()); }
Value::Dict Value::TakeDict() && { return std::move(GetDict()); }
Value::List Value::TakeList() && { return std::move(GetList()); }

std::string Value::DebugString() const { return DebugText(*this); }

bool operator==(const Value& a, const Value& b) { return a.data_ == b.data_; }

std::ostream& operator<<(std::ostream& out, const Value& value) { return out << value.DebugString(); }
std::ostream& operator<<(std::ostream& out, const Value::Dict& dict) { return out << dict.DebugString(); }
std::ostream& operator<<(std::ostream& out, const Value::List& list) { return out << list.DebugString(); }
// Prints the name rather than a number, so Type::DICT appears as "dictionary".
std::ostream& operator<<(std::ostream& out, Value::Type type) { return out << Value::GetTypeName(type); }

}  // namespace base
