// A message box described as data: its text, caption and icon, shown by ShowNotice.
#pragma once

#include <string>

namespace views {

enum class NoticeIcon { None, Information, Exclamation, Error, Question };

struct Notice {
  std::string text;
  /// Empty: the box shows the application's title.
  std::string caption;
  NoticeIcon icon = NoticeIcon::None;
  friend bool operator==(const Notice&, const Notice&) = default;
};

}  // namespace views
