// The stored properties of a control in a window definition: one value per key,
// only values that differ from their defaults.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <type_traits>
#include <variant>

#include "gfx/Font.h"
#include "gfx/Image.h"

namespace controls {

/// Whole numbers (colours and modes too, as their numbers), booleans, texts, fonts, pictures.
using PropertyValue = std::variant<std::int64_t, bool, std::string, gfx::Font, gfx::Image>;

class PropertyBag {
 public:
  /// Stores `value` under `key` unless it equals `defaultValue`, in which case
  /// any stored value is removed (a missing key reads as the default).
  template <class T>
  void Write(const std::string& key, const T& value, const T& defaultValue) {
    if (value == defaultValue) {
      values_.erase(key);
    } else {
      values_[key] = Wrap(value);
    }
  }

  /// The value stored under `key`, or `defaultValue` when the key is missing or
  /// holds a value of another kind.
  template <class T>
  T Read(const std::string& key, const T& defaultValue) const {
    const auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    using Stored = decltype(Wrap(defaultValue));
    if (const auto* v = std::get_if<Stored>(&it->second)) return static_cast<T>(*v);
    return defaultValue;
  }

  bool Has(const std::string& key) const { return values_.count(key) != 0; }
  void Set(const std::string& key, PropertyValue value) { values_[key] = std::move(value); }
  const std::map<std::string, PropertyValue>& Values() const { return values_; }

 private:
  static std::int64_t Wrap(int v) { return v; }
  static std::int64_t Wrap(std::uint32_t v) { return v; }
  static std::int64_t Wrap(std::int64_t v) { return v; }
  template <class E>
  requires std::is_enum_v<E>
  static std::int64_t Wrap(E v) { return static_cast<std::int64_t>(v); }
  static bool Wrap(bool v) { return v; }
  static std::string Wrap(const std::string& v) { return v; }
  static gfx::Font Wrap(const gfx::Font& v) { return v; }
  static gfx::Image Wrap(const gfx::Image& v) { return v; }

  std::map<std::string, PropertyValue> values_;
};

}  // namespace controls
