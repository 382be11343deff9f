// A fresh folder for one test, removed afterwards, on the real file system.
#pragma once

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace testing_support {

class TempFolder {
 public:
  TempFolder() : TempFolder(std::filesystem::temp_directory_path()) {}
  /// A folder under `base` instead of the system's temporary folder.
  explicit TempFolder(const std::filesystem::path& base) {
    std::random_device random;
    path_ = base / ("kestrix-test-" + std::to_string(random()) + "-" + std::to_string(random()));
    std::filesystem::create_directories(path_);
  }
  ~TempFolder() {
    std::error_code ignored;
#ifdef _WIN32
    // The long form reaches paths past MAX_PATH that a test made.
    const std::filesystem::path root = L"\\\\?\\" + path_.wstring();
#else
    const std::filesystem::path root = path_;
#endif
    // Read-only files left by a test would stop the removal on Windows.
    std::error_code walking;
    std::filesystem::recursive_directory_iterator entry(root, walking), end;
    for (; !walking && entry != end; entry.increment(walking)) {
      std::filesystem::permissions(entry->path(), std::filesystem::perms::owner_write,
                                   std::filesystem::perm_options::add, ignored);
    }
    std::filesystem::remove_all(root, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  /// The folder as a UTF-8 path in the platform's own form.
  std::string Path() const { return ToUtf8(path_); }
  /// A name inside the folder, as a UTF-8 path.
  std::string operator/(const std::string& name) const { return ToUtf8(path_ / std::filesystem::u8path(name)); }

  void Write(const std::string& name, const std::vector<uint8_t>& bytes) const {
    std::ofstream out(path_ / std::filesystem::u8path(name), std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  void Write(const std::string& name, const std::string& bytes) const {
    Write(name, std::vector<uint8_t>(bytes.begin(), bytes.end()));
  }
  std::vector<uint8_t> Read(const std::string& name) const {
    std::ifstream in(path_ / std::filesystem::u8path(name), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  bool Exists(const std::string& name) const { return std::filesystem::exists(path_ / std::filesystem::u8path(name)); }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (auto& entry : std::filesystem::directory_iterator(path_)) names.push_back(ToUtf8(entry.path().filename()));
    return names;
  }

 private:
  static std::string ToUtf8(const std::filesystem::path& p) {
    const auto u8 = p.u8string();
    return std::string(u8.begin(), u8.end());
  }
  std::filesystem::path path_;
};

}  // namespace testing_support
