// Failures as values: a run-time error number with its text, and where it arose.
#pragma once

#include <cassert>
#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace base {

/// Run-time error numbers that the program reports in its boxes.
namespace errc {
inline constexpr int InvalidProcedureCall = 5;
inline constexpr int Overflow = 6;
inline constexpr int SubscriptOutOfRange = 9;
inline constexpr int BadFileNameOrNumber = 52;
inline constexpr int FileNotFound = 53;
inline constexpr int FileAlreadyExists = 58;
inline constexpr int DiskFull = 61;
inline constexpr int InputPastEndOfFile = 62;
inline constexpr int PermissionDenied = 70;
inline constexpr int PathFileAccessError = 75;
inline constexpr int PathNotFound = 76;
/// Failures that have no run-time number of their own (container decoding, text conversion).
inline constexpr int Custom = 0;
}  // namespace errc

/// The standard text of a run-time error number ("File not found" for 53);
/// "Application-defined or object-defined error" for numbers outside the table.
std::string RuntimeErrorText(int number);

struct Error {
  int number = errc::Custom;
  std::string text;
  /// Where the failure arose, when that is part of what the user sees
  /// (for example "HuffmanDecode()"); empty otherwise.
  std::string origin;

  /// An error with the standard text of its run-time number.
  static Error Runtime(int number) { return Error{number, RuntimeErrorText(number), {}}; }
  static Error Custom(std::string origin, std::string text) {
    return Error{errc::Custom, std::move(text), std::move(origin)};
  }
  friend bool operator==(const Error&, const Error&) = default;
};

/// A value or the Error that kept it from being made.
template <class T>
class [[nodiscard]] Expected {
 public:
  Expected(T value) : state_(std::move(value)) {}      // NOLINT(google-explicit-constructor)
  Expected(Error error) : state_(std::move(error)) {}  // NOLINT(google-explicit-constructor)

  bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }
  T& value() & {
    assert(ok());
    return std::get<0>(state_);
  }
  const T& value() const& {
    assert(ok());
    return std::get<0>(state_);
  }
  T&& value() && {
    assert(ok());
    return std::get<0>(std::move(state_));
  }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  const Error& error() const {
    assert(!ok());
    return std::get<1>(state_);
  }

 private:
  std::variant<T, Error> state_;
};

template <>
class [[nodiscard]] Expected<void> {
 public:
  Expected() = default;
  Expected(Error error) : error_(std::move(error)) {}  // NOLINT(google-explicit-constructor)

  bool ok() const { return !error_.has_value(); }
  explicit operator bool() const { return ok(); }
  const Error& error() const {
    assert(!ok());
    return *error_;
  }

 private:
  std::optional<Error> error_;
};

}  // namespace base
