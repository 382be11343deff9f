// The file a process runs, read through the process rather than through any name: on
// Linux also once the file was deleted or its name given to another file. What the
// hash check reads when the program's name no longer leads to its file.
#pragma once

#include "platform/Files.h"
#include "platform/Processes.h"

namespace protection {

class ProcessImageFile final : public platform::FileHandle {
 public:
  /// `identity` is what `process`'s ImageIdentity gave.
  ProcessImageFile(platform::ProcessHandle& process, const platform::FileIdentity& identity)
      : process_(process), identity_(identity) {}
  base::Expected<size_t> ReadAt(uint64_t offset, std::span<uint8_t> buffer) override {
    return process_.ReadImageAt(offset, buffer);
  }
  base::Expected<uint64_t> Size() override { return process_.ImageSize(); }
  // Nothing decides where to write by this file's content.
  bool OwnedByUsOrAdministrators() override { return false; }
  platform::FileIdentity Identity() const override { return identity_; }

 private:
  platform::ProcessHandle& process_;
  platform::FileIdentity identity_;
};

}  // namespace protection
