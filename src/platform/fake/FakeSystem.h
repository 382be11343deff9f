// A program and clock under the test's control.
#pragma once

#include <cstdint>

#include "platform/System.h"

namespace platform::fake {

/// ApplicationFolder starts as "C:\Kestrix"; the clock stands still at
/// 2024-01-15 09:30:00 until SetNow or Advance moves it.
class FakeSystem final : public platform::System {
 public:
  std::string ApplicationFolder() override { return applicationFolder_; }
  /// Trailing separators are dropped, except the one of a drive's root ("D:\").
  void SetApplicationFolder(std::string folder) override;
  base::DateTime Now() override { return now_; }

  void SetNow(const base::DateTime& now) { now_ = now; }
  /// Moves the clock by whole seconds (negative goes back), across days, months and years.
  void Advance(int64_t seconds);

 private:
  std::string applicationFolder_ = "C:\\Kestrix";
  base::DateTime now_{2024, 1, 15, 9, 30, 0};
};

}  // namespace platform::fake
