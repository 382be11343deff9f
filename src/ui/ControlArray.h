// A control array: controls of one kind under one name, each with its index
// (chkSystem(0) to chkSystem(35)); indexes may have gaps, as fraEmpty(13) shows.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

#include "ui/Control.h"

namespace ui {

template <class T>
class ControlArray {
 public:
  explicit ControlArray(std::string name) : name_(std::move(name)) {}
  /// `count` elements 0..count − 1, all in `parent`; extra arguments go to each constructor.
  template <class... Args>
  ControlArray(Container& parent, std::string name, int count, const Args&... args) : name_(std::move(name)) {
    for (int i = 0; i < count; ++i) Emplace(parent, i, args...);
  }

  /// Makes element `index` in `parent`. An index already present is replaced.
  template <class... Args>
  T& Emplace(Container& parent, int index, Args&&... args) {
    auto control = std::make_unique<T>(parent, name_, std::forward<Args>(args)...);
    T& ref = *control;
    ref.SetArrayIndex(index);
    items_[index] = std::move(control);
    ref.Realize();
    if (wire_) wire_(ref);
    return ref;
  }

  const std::string& Name() const { return name_; }
  /// The element at `index`; it must exist.
  T& operator[](int index) const { return *items_.at(index); }
  bool Contains(int index) const { return items_.count(index) != 0; }
  std::size_t size() const { return items_.size(); }
  /// The highest index plus one (VB's UBound + 1); 0 when empty.
  int End() const { return items_.empty() ? 0 : items_.rbegin()->first + 1; }

  /// Calls `f(index, element)` for every element in index order.
  void ForEach(const std::function<void(int, T&)>& f) const {
    for (auto& [i, c] : items_) f(i, *c);
  }
  /// Runs `wire(element)` for every element now and for those added later: the
  /// place to connect one handler with the element's index.
  void Wire(std::function<void(T&)> wire) {
    wire_ = std::move(wire);
    for (auto& entry : items_) wire_(*entry.second);
  }

 private:
  std::string name_;
  std::map<int, std::unique_ptr<T>> items_;
  std::function<void(T&)> wire_;
};

}  // namespace ui
