// A message box as an engine describes it: the form shows it, the CLI prints it.
#pragma once

#include <string>

namespace quarantine {

enum class NoticeIcon { None, Information, Exclamation, Error, Question };

struct Notice {
  std::string text;
  /// Empty: the box shows the application's title.
  std::string caption;
  NoticeIcon icon = NoticeIcon::None;
  friend bool operator==(const Notice&, const Notice&) = default;
};

}  // namespace quarantine
