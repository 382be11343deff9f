// Boxes of the quarantine panel whose texts carry a value.
#include "quarantine/QuarantineTexts.h"

namespace quarantine {

Notice RestoreFailedNotice(std::string_view failureText) {
  return Notice{"还原失败: " + std::string(failureText), "错误", NoticeIcon::Error};
}

Notice SurvivorsNotice(size_t survivors) {
  return Notice{"有 " + std::to_string(survivors) + " 个文件无法删除。", "文件隔离", NoticeIcon::Error};
}

Notice RestoredAsNotice(std::string_view restoredName) {
  return Notice{"同名文件已存在，已还原为: " + std::string(restoredName), "文件隔离", NoticeIcon::Information};
}

}  // namespace quarantine
