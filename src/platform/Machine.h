// Facts about the machine and the session: the computer's name, environment
// variables, the locale's month names, and the claim that makes a program single-instance.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

/// A named claim held for as long as the object lives (on Windows a named mutex of
/// the session; on Linux a locked file of the user's). Releasing it is destroying it.
class InstanceClaim {
 public:
  virtual ~InstanceClaim() = default;
  /// True when another holder (normally another process of the same program)
  /// had claimed the name before this claim was made.
  virtual bool AnotherWasFirst() const = 0;
};

class Machine {
 public:
  virtual ~Machine() = default;

  /// The computer's name (on Windows GetComputerName's NetBIOS name; on Linux the
  /// host name). Empty when the system gives none.
  virtual std::string ComputerName() = 0;

  /// The value of the environment variable `name`; none when it is not set. On
  /// Windows names are compared without case; Linux takes the exact name first and
  /// otherwise the first name that equals it without ASCII case, so that the
  /// Windows spellings ("username") find their variables there too.
  virtual std::optional<std::string> EnvironmentVariable(std::string_view name) = 0;

  /// The full name of `month` (1–12) in the user's locale ("一月" on a Chinese
  /// Windows; "January" on Linux). A month outside 1–12 gives "".
  virtual std::string MonthName(int month) = 0;

  /// Claims `name` for this session. Never fails: when the system cannot make the
  /// claim, the claim reports that nobody was first, so the program runs on.
  virtual std::unique_ptr<InstanceClaim> ClaimInstance(std::string_view name) = 0;
};

/// A machine that knows nothing: no name, no variables, English month names, claims
/// that are always the first.
Machine& UnavailableMachine();

/// "January" … "December"; "" outside 1–12.
std::string EnglishMonthName(int month);

}  // namespace platform
