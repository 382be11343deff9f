// A fake machine with a signature database, a recording host and the protection
// engines, for the engine and console tests.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/fake/FakePlatform.h"
#include "protection/engine/ProcessWatch.h"
#include "protection/engine/ProtectionHost.h"
#include "protection/engine/ThreatResponse.h"
#include "signatures/engine/Fingerprint.h"
#include "signatures/engine/ModSignature.h"

namespace protection::testing {

/// The seed of the listed threat's bytes in the tests.
inline constexpr unsigned kEvil = 7;

/// A program's bytes: long enough for every sample position, different for each seed.
inline std::string ProgramBytes(unsigned seed) {
  std::string bytes(signatures::kFingerprintSpan + 100, '\0');
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * (seed * 2 + 1) + seed * 7) % 251);
  bytes[0] = 'M';
  bytes[1] = 'Z';
  return bytes;
}

/// Counts and events as the console and the CLI would see them.
class RecordingHost final : public ProtectionHost {
 public:
  bool ProtectionOn() const override { return on; }
  void PumpEvents() override {
    ++yields;
    if (onYield) onYield();
  }
  void ResetLookedAt() override { lookedAt = 0; }
  void CountLookedAt() override { ++lookedAt; }
  void ShowCheckedPath(std::string_view path) override { shownPath = std::string(path); }
  void ThreatFound(const ThreatReport& report) override { events.push_back("found " + report.path); }
  void QuarantineFailed(const ThreatReport& report) override { events.push_back("seal failed " + report.path); }
  void FileDeleted(const ThreatReport& report) override { events.push_back("deleted " + report.path); }
  void RaiseAlert() override { events.push_back("alert"); }
  void ThreatHandled(const ThreatReport& report) override { handled.push_back(report); }
  void ShowProcessCount(size_t count) override { processCount = count; }
  void ModuleListRebuilt(const std::vector<std::string>& lines) override {
    moduleLines = lines;
    ++moduleListings;
  }
  void FullPassFailed(const base::Error& error) override { events.push_back("failed " + error.text); }

  bool on = true;
  std::function<void()> onYield;
  int yields = 0;
  int lookedAt = 0;
  std::string shownPath;
  std::vector<std::string> events;
  std::vector<ThreatReport> handled;
  size_t processCount = 0;
  std::vector<std::string> moduleLines;
  int moduleListings = 0;
};

class ProtectionFixture : public ::testing::Test {
 protected:
  ProtectionFixture() {
    // The idle process comes first in every snapshot, as on Windows.
    processes().Start("");
    processes().Start("C:\\Windows\\System32\\smss.exe");
    AddProgram("C:\\Windows\\explorer.exe", 90);
    explorer = processes().Start("C:\\Windows\\explorer.exe");
    AddProgram("C:\\Kestrix\\Kestrix.exe", 91);
    processes().SetCurrentProcessId(processes().Start("C:\\Kestrix\\Kestrix.exe"));
  }

  platform::fake::FakeProcesses& processes() { return fake.fakeProcesses(); }
  platform::fake::FakeFiles& files() { return fake.fakeFiles(); }

  void AddProgram(const std::string& path, unsigned seed) {
    ASSERT_TRUE(files().AddFile(path, ProgramBytes(seed)).ok()) << path;
  }
  /// Lists the fingerprint of program `seed` under `threatName` and reloads the store.
  void ListThreat(unsigned seed, const std::string& threatName) {
    const std::string bytes = ProgramBytes(seed);
    const std::string fingerprint = signatures::FingerprintOfHead(
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    ASSERT_TRUE(signatures.AppendSignature(threatName, "", fingerprint).ok());
    ASSERT_TRUE(signatures.LoadSignatures().ok());
  }
  bool Exists(const std::string& path) { return fake.files().Exists(path); }
  std::vector<std::string> QuarantineItems() {
    std::vector<std::string> names;
    auto listing = fake.files().ListFolder("C:\\Kestrix\\Quarantine");
    if (listing) {
      // Items only: the folder of origin records sits beside them.
      for (const auto& entry : *listing) {
        if (!entry.IsDirectory()) names.push_back(entry.name);
      }
    }
    return names;
  }

  platform::fake::FakePlatform fake;
  RecordingHost host;
  signatures::ModSignature signatures{fake.files(), fake.system(), "C:\\Kestrix\\Signature.ZEQGuard"};
  ThreatResponse response{fake, signatures, host};
  ProcessWatch watch{fake, host, response};
  uint32_t explorer = 0;
};

}  // namespace protection::testing
