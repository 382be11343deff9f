// Facts about executable files where the system has no API for them: the version
// resource from our own PE reader, and the short path that names have none of.
#include "platform/Files.h"
#include "platform/PeVersionReader.h"

namespace platform {

base::Expected<std::unique_ptr<VersionResource>> Files::ReadVersionResource(std::string_view path) {
  if (!Exists(path) || IsDirectory(path)) return base::Error::Runtime(base::errc::FileNotFound);
  auto block = pe::ExtractVersionBlock(
      [this, path](uint64_t offset, std::span<uint8_t> buffer) { return ReadAt(path, offset, buffer); });
  if (!block) return block.error();
  return pe::VersionResourceFromBlock(std::move(*block));
}

base::Expected<std::unique_ptr<VersionResource>> FileHandle::ReadVersionResource() {
  auto block =
      pe::ExtractVersionBlock([this](uint64_t offset, std::span<uint8_t> buffer) { return ReadAt(offset, buffer); });
  if (!block) return block.error();
  return pe::VersionResourceFromBlock(std::move(*block));
}

base::Expected<std::unique_ptr<FileHandle>> Files::OpenToDescribe(std::string_view path) {
  return OpenFileAt(*this, path);
}

base::Expected<std::string> Files::ShortPath(std::string_view path) {
  if (path.empty() || !Exists(path)) return base::Error::Runtime(base::errc::FileNotFound);
  return std::string(path);
}

}  // namespace platform
