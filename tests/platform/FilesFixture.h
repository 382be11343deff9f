// What the file contract tests share: a target per test and paths, files and folders
// below its folder.
#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "ContractTarget.h"
#include "platform/Files.h"

namespace platform::contract {

class FilesFixture : public ::testing::TestWithParam<TargetFactory> {
 protected:
  void SetUp() override { target_ = GetParam().make(); }

  Files& files() { return target_->platform().files(); }

  /// A path below the test's folder; `relative` is written with '/' and gets the
  /// implementation's separator.
  std::string At(std::string_view relative) {
    std::string path = target_->Root();
    size_t start = 0;
    while (start <= relative.size()) {
      const size_t slash = std::min(relative.find('/', start), relative.size());
      path = JoinPath(files(), path, relative.substr(start, slash - start));
      start = slash + 1;
    }
    return path;
  }

  void Put(const std::string& path, std::string_view content) {
    ASSERT_EQ(ErrorOf(files().WriteAllAtomic(path, Bytes(content))), 0) << path;
  }

  void MakeFolder(const std::string& path) { ASSERT_EQ(ErrorOf(files().CreateFolder(path)), 0) << path; }

  std::string Get(const std::string& path) {
    auto content = files().ReadAll(path);
    return content ? Text(*content) : "<error " + std::to_string(content.error().number) + ">";
  }

  /// The names in a folder, sorted, so that tests do not depend on listing order.
  std::vector<std::string> Names(const std::string& folder) {
    auto entries = files().ListFolder(folder);
    if (!entries) return {"<error " + std::to_string(entries.error().number) + ">"};
    std::vector<std::string> names;
    for (const auto& entry : *entries) names.push_back(entry.name);
    std::sort(names.begin(), names.end());
    return names;
  }

  std::unique_ptr<Target> target_;
};

inline std::string NameOf(const ::testing::TestParamInfo<TargetFactory>& target) { return target.param.name; }

}  // namespace platform::contract
