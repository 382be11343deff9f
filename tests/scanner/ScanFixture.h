// A fake machine with a signature store, and an observer that records what a scan
// reports, for the scanner's tests.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/fake/FakePlatform.h"
#include "scanner/engine/ModScanning.h"
#include "signatures/engine/ModSignature.h"

namespace scanner::fixture {

/// 23,000 bytes of 'A': fingerprint 260EC047.
inline std::string ContentA() { return std::string(23000, 'A'); }
/// Every sampled byte 255: fingerprint 65459D3C.
inline std::string ContentFF() { return std::string(23000, '\xFF'); }
inline constexpr const char* kFingerprintA = "260EC047";
inline constexpr const char* kFingerprintFF = "65459D3C";
/// Short, empty, unreadable and missing files, and folders.
inline constexpr const char* kFingerprintNothing = "17FFF7AB";

class RecordingObserver : public ScanObserver {
 public:
  bool ShouldStop() override { return stop && stop(); }
  void OnEntry(std::string_view path) override {
    entries.emplace_back(path);
    if (onEntry) onEntry(path);
  }
  void OnDetection(const Detection& detection) override { detections.push_back(detection); }
  void OnUnreadable(std::string_view path, const base::Error& error) override {
    unreadable.push_back(std::string(path) + ": " + std::to_string(error.number));
  }
  void OnEntryDone(uint64_t objects, uint64_t folders) override { lastCounts = {objects, folders}; }
  void Yield() override {
    ++yields;
    if (onYield) onYield();
  }

  std::function<bool()> stop;
  std::function<void(std::string_view)> onEntry;
  std::function<void()> onYield;
  std::vector<std::string> entries;
  std::vector<Detection> detections;
  std::vector<std::string> unreadable;  ///< "path: error number"
  std::pair<uint64_t, uint64_t> lastCounts{0, 0};
  int yields = 0;
};

class ScanFixture {
 public:
  ScanFixture() : store_(fake_.files(), fake_.system(), "C:\\Kestrix\\Signature.ZEQGuard") {}

  void AddRecord(const std::string& threat, const std::string& fingerprint) {
    ASSERT_TRUE(store_.AppendSignature(threat, "", fingerprint).ok());
  }
  void AddFile(const std::string& path, const std::string& content) {
    ASSERT_TRUE(fake_.fakeFiles().AddFile(path, content).ok()) << path;
  }
  void AddFolder(const std::string& path) { ASSERT_TRUE(fake_.fakeFiles().AddFolder(path).ok()) << path; }

  platform::fake::FakePlatform fake_;
  signatures::ModSignature store_;
};

}  // namespace scanner::fixture
