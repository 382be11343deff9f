// The application on the fake machine with a signature database whose fingerprints
// are those of the test's own files, and readers for the files the panels write.
#pragma once

#include <algorithm>
#include <cstring>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "AppFixture.h"
#include "base/Text.h"
#include "quarantine/engine/ActivityLog.h"
#include "signatures/engine/Fingerprint.h"

namespace app::testing {

/// A file's content whose 24 sampled bytes are all `fill`; `extra` bytes more lie
/// beyond the samples and change only the size.
inline std::string Filled(char fill, size_t extra = 0) {
  return std::string(signatures::kFingerprintSpan + extra, fill);
}

inline std::string FingerprintOf(const std::string& content) {
  const size_t head = std::min(content.size(), signatures::kFingerprintSpan);
  return signatures::FingerprintOfHead(std::span(reinterpret_cast<const uint8_t*>(content.data()), head));
}

struct Record {
  std::string threat;
  std::string fingerprint;
};

/// A box as "text | caption | icon | buttons", so that a failure shows it whole.
inline std::string Box(const std::string& text, const std::string& caption, ui::MsgBoxIcon icon,
                       ui::MsgBoxButtons buttons = ui::MsgBoxButtons::Ok) {
  const char* iconName = "none";
  if (icon == ui::MsgBoxIcon::Critical) iconName = "error";
  if (icon == ui::MsgBoxIcon::Question) iconName = "question";
  if (icon == ui::MsgBoxIcon::Exclamation) iconName = "exclamation";
  if (icon == ui::MsgBoxIcon::Information) iconName = "information";
  const char* buttonsName = buttons == ui::MsgBoxButtons::Ok      ? "OK"
                            : buttons == ui::MsgBoxButtons::YesNo ? "YesNo"
                                                                  : "other";
  return text + " | " + caption + " | " + iconName + " | " + buttonsName;
}

class PanelTest : public AppTest {
 protected:
  /// Puts a database of these records, in this order, into the ApplicationFolder.
  void InstallRecords(const std::vector<Record>& records) {
    std::vector<uint8_t> bytes(12);
    const int32_t count = static_cast<int32_t>(records.size());
    const double date = base::ToOleDate(base::DateTime{2012, 2, 26});
    std::memcpy(bytes.data(), &count, 4);
    std::memcpy(bytes.data() + 4, &date, 8);
    for (const Record& r : records) {
      auto encoded = signatures::EncodeRecord({r.threat, "", r.fingerprint, "", ""});
      ASSERT_TRUE(encoded.ok());
      bytes.insert(bytes.end(), encoded->begin(), encoded->end());
    }
    ASSERT_TRUE(platform.fakeFiles().AddFile("C:\\Kestrix\\Signature.ZEQGuard", {bytes.data(), bytes.size()}).ok());
  }
  void AddFile(const std::string& path, const std::string& content) {
    ASSERT_TRUE(platform.fakeFiles().AddFile(path, content).ok()) << path;
  }
  bool Exists(const std::string& path) { return platform.files().Exists(path); }
  std::string Read(const std::string& path) {
    auto bytes = platform.files().ReadAll(path);
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string("<unreadable>");
  }
  /// The activity log as text; empty when there is none.
  std::string LogText() {
    auto bytes = platform.files().ReadAll(quarantine::LogFilePath(platform));
    if (!bytes) return {};
    return base::text::Cp936ToUtf8Lossy(std::string(bytes->begin(), bytes->end()));
  }
  /// The files of a folder, by name, as the platform lists them.
  std::vector<std::string> FolderNames(const std::string& folder) {
    std::vector<std::string> names;
    if (auto listing = platform.files().ListFolder(folder)) {
      for (const auto& entry : *listing) {
        if (!entry.IsDirectory()) names.push_back(entry.name);
      }
    }
    return names;
  }
  /// Every box shown so far, as Box() writes it.
  std::vector<std::string> Boxes() const {
    std::vector<std::string> shown;
    for (const auto& box : backend.Boxes()) shown.push_back(Box(box.text, box.caption, box.icon, box.buttons));
    return shown;
  }
  /// Runs `action` at the first pump (a DoEvents of a running handler, or the test's
  /// own) at which `when` holds; it is looked at again at every pump until then.
  void AtPumpWhen(std::function<bool()> when, std::function<void()> action) {
    loop().DuringNextPump([this, when = std::move(when), action = std::move(action)]() mutable {
      if (when()) {
        action();
      } else {
        AtPumpWhen(std::move(when), std::move(action));
      }
    });
  }
};

}  // namespace app::testing
