#pragma once

// Generic values: the tree that JSON text, preference files and script conversions pass around.
//
//   base::Value::Dict dict;
//   dict.Set("size", 12);
//   dict.Set("name", "app");
//   if (std::optional<int> size = dict.FindInt("size")) ...
//
// Integers are 32-bit; any other number is a double. Dictionary keys iterate in ascending byte order, whatever
// order they were set in.

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace base {

class Value {
 public:
  class Dict;
  class List;
  using BlobStorage = std::vector<uint8_t>;

  enum class Type : unsigned char { NONE = 0, BOOLEAN, INTEGER, DOUBLE, STRING, BINARY, DICT, LIST };

  // A dictionary of owned values under string keys: one array of entries sorted by key, so that a lookup is a
  // binary search and a walk reads the keys in order. Each value has an allocation of its own, so a Value*
  // handed out by Find or Set stays valid while other keys are added or removed.
  class Dict {
   private:
    using Storage = std::vector<std::pair<std::string, std::unique_ptr<Value>>>;

    template <typename StorageIterator, typename ValueRef>
    class IteratorImpl {
     public:
      using iterator_category = std::bidirectional_iterator_tag;
      using value_type = std::pair<const std::string&, ValueRef>;
      using difference_type = std::ptrdiff_t;
      using reference = value_type;

      IteratorImpl() = default;
      explicit IteratorImpl(StorageIterator it) : it_(it) {}
      // A mutable iterator converts to a const one.
      template <typename OtherIterator, typename OtherRef>
      IteratorImpl(const IteratorImpl<OtherIterator, OtherRef>& other) : it_(other.it_) {}

      value_type operator*() const { return {it_->first, *it_->second}; }
      // `it->first` and `it->second` work through a pair held by the proxy.
      struct ArrowProxy {
        value_type pair;
        const value_type* operator->() const { return &pair; }
      };
      ArrowProxy operator->() const { return ArrowProxy{**this}; }
      IteratorImpl& operator++() {
        ++it_;
        return *this;
      }
      IteratorImpl operator++(int) { return IteratorImpl(it_++); }
      IteratorImpl& operator--() {
        --it_;
        return *this;
      }
      IteratorImpl operator--(int) { return IteratorImpl(it_--); }
      friend bool operator==(const IteratorImpl& a, const IteratorImpl& b) { return a.it_ == b.it_; }

     private:
      template <typename, typename>
      friend class IteratorImpl;
      friend class Dict;
      StorageIterator it_;
    };

   public:
    using iterator = IteratorImpl<Storage::iterator, Value&>;
    using const_iterator = IteratorImpl<Storage::const_iterator, const Value&>;

    Dict();
    Dict(Dict&&) noexcept;
    Dict& operator=(Dict&&) noexcept;
    Dict(const Dict&) = delete;  // copies are explicit: Clone()
    Dict& operator=(const Dict&) = delete;
    ~Dict();

    Dict Clone() const;

    size_t size() const { return storage_.size(); }
    bool empty() const { return storage_.empty(); }
    void clear() { storage_.clear(); }
    bool contains(std::string_view key) const { return Find(key) != nullptr; }
    // Room for `capacity` keys without growing again.
    void reserve(size_t capacity) { storage_.reserve(capacity); }

    iterator begin() { return iterator(storage_.begin()); }
    iterator end() { return iterator(storage_.end()); }
    const_iterator begin() const { return const_iterator(storage_.begin()); }
    const_iterator end() const { return const_iterator(storage_.end()); }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }

    // Null when the key is absent (or, for the typed finders, holds another type).
    const Value* Find(std::string_view key) const;
    Value* Find(std::string_view key);
    std::optional<bool> FindBool(std::string_view key) const;
    std::optional<int> FindInt(std::string_view key) const;
    // Integers are widened, so a whole number written without a fraction is found too.
    std::optional<double> FindDouble(std::string_view key) const;
    const std::string* FindString(std::string_view key) const;
    std::string* FindString(std::string_view key);
    const BlobStorage* FindBlob(std::string_view key) const;
    const Dict* FindDict(std::string_view key) const;
    Dict* FindDict(std::string_view key);
    const List* FindList(std::string_view key) const;
    List* FindList(std::string_view key);

    // Adds or replaces; returns the stored value.
    Value* Set(std::string_view key, Value&& value);
    Value* Set(std::string_view key, bool value);
    Value* Set(std::string_view key, int value);
    Value* Set(std::string_view key, double value);
    Value* Set(std::string_view key, std::string_view value);
    Value* Set(std::string_view key, const char* value);
    Value* Set(std::string_view key, std::string&& value);
    Value* Set(std::string_view key, BlobStorage&& value);
    Value* Set(std::string_view key, Dict&& value);
    Value* Set(std::string_view key, List&& value);
    // Keeps pointers from turning into bools.
    Value* Set(std::string_view key, const void* value) = delete;

    // False when the key was absent.
    bool Remove(std::string_view key);
    std::optional<Value> Extract(std::string_view key);
    iterator erase(iterator pos) { return iterator(storage_.erase(pos.it_)); }

    std::string DebugString() const;

    friend bool operator==(const Dict& a, const Dict& b);

   private:
    // The first entry whose key is not less than `key`.
    Storage::iterator LowerBound(std::string_view key);
    Storage::const_iterator LowerBound(std::string_view key) const;

    Storage storage_;
  };

  class List {
   private:
    using Storage = std::vector<Value>;

   public:
    // Plain pointers: they are random-access iterators and need nothing of std::vector<Value> while Value is
    // still being defined.
    using iterator = Value*;
    using const_iterator = const Value*;
    using value_type = Value;

    List();
    List(List&&) noexcept;
    List& operator=(List&&) noexcept;
    List(const List&) = delete;  // copies are explicit: Clone()
    List& operator=(const List&) = delete;
    ~List();

    List Clone() const;

    size_t size() const { return storage_.size(); }
    bool empty() const { return storage_.empty(); }
    void clear() { storage_.clear(); }
    void reserve(size_t capacity) { storage_.reserve(capacity); }

    iterator begin() { return storage_.data(); }
    iterator end() { return storage_.data() + storage_.size(); }
    const_iterator begin() const { return storage_.data(); }
    const_iterator end() const { return storage_.data() + storage_.size(); }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }

    // CHECK the index.
    const Value& operator[](size_t index) const;
    Value& operator[](size_t index);

    void Append(Value&& value);
    void Append(bool value);
    void Append(int value);
    void Append(double value);
    void Append(std::string_view value);
    void Append(const char* value);
    void Append(std::string&& value);
    void Append(Dict&& value);
    void Append(List&& value);
    void Append(const void* value) = delete;

    // Returns the position after the erased element.
    iterator erase(const_iterator pos);

    std::string DebugString() const;

    friend bool operator==(const List& a, const List& b);

   private:
    Storage storage_;
  };

  Value();
  explicit Value(Type type);
  explicit Value(bool value);
  Value(int value);
  Value(double value);
  Value(std::string_view value);
  Value(const char* value);
  Value(std::string&& value) noexcept;
  explicit Value(const BlobStorage& value);
  explicit Value(BlobStorage&& value) noexcept;
  Value(Dict&& value) noexcept;
  Value(List&& value) noexcept;
  // Without this a pointer of any type would become a bool.
  Value(const void* value) = delete;

  Value(Value&&) noexcept;
  Value& operator=(Value&&) noexcept;
  Value(const Value&) = delete;  // copies are explicit: Clone()
  Value& operator=(const Value&) = delete;
  ~Value();

  Value Clone() const;

  Type type() const { return static_cast<Type>(data_.index()); }
  static const char* GetTypeName(Type type);

  bool is_none() const { return type() == Type::NONE; }
  bool is_bool() const { return type() == Type::BOOLEAN; }
  bool is_int() const { return type() == Type::INTEGER; }
  bool is_double() const { return type() == Type::DOUBLE; }
  bool is_string() const { return type() == Type::STRING; }
  bool is_blob() const { return type() == Type::BINARY; }
  bool is_dict() const { return type() == Type::DICT; }
  bool is_list() const { return type() == Type::LIST; }

  // Empty or null for another type. GetIfDouble widens integers.
  std::optional<bool> GetIfBool() const;
  std::optional<int> GetIfInt() const;
  std::optional<double> GetIfDouble() const;
  const std::string* GetIfString() const;
  std::string* GetIfString();
  const BlobStorage* GetIfBlob() const;
  const Dict* GetIfDict() const;
  Dict* GetIfDict();
  const List* GetIfList() const;
  List* GetIfList();

  // CHECK the type. GetDouble accepts integers.
  bool GetBool() const;
  int GetInt() const;
  double GetDouble() const;
  const std::string& GetString() const;
  std::string& GetString();
  const BlobStorage& GetBlob() const;
  const Dict& GetDict() const;
  Dict& GetDict();
  const List& GetList() const;
  List& GetList();

  // Move the contents out; CHECK the type.
  std::string TakeString() &&;
  Dict TakeDict() &&;
  List TakeList() &&;

  // Pretty JSON-like text for logs and test failures; binary values show as their size.
  std::string DebugString() const;

  // Same type and same contents, recursively. An integer never equals a double.
  friend bool operator==(const Value& a, const Value& b);

 private:
  std::variant<std::monostate, bool, int, double, std::string, BlobStorage, Dict, List> data_;
};

std::ostream& operator<<(std::ostream& out, const Value& value);
std::ostream& operator<<(std::ostream& out, const Value::Dict& dict);
std::ostream& operator<<(std::ostream& out, const Value::List& list);
std::ostream& operator<<(std::ostream& out, Value::Type type);

}  // namespace base
