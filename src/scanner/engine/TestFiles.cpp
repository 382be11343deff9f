// The harmless Kestrix test files. Their bytes must never change: the demo signature
// database lists their fingerprints (data/make-demo-signatures.sh regenerates it).
#include "scanner/engine/TestFiles.h"

#include <cstdio>
#include <string>

namespace scanner {
namespace {

// Filler stops at the first line that reaches this total, so it is a floor, not an exact size.
constexpr size_t kMinimumSize = 24000;

// Copies the characters without a terminating null; bytes from 0x80 up keep their bit pattern.
std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// Numbered lines, so that every sampled position falls on text and no two files agree.
std::string Filler(std::string_view tag, size_t from) {
  std::string text;
  // The bytes already written count through from, so rewording an introduction can also change how
  // many filler lines follow.
  for (int line = 1; from + text.size() < kMinimumSize; ++line) {
    char buffer[128];
    // The precision bounds the tag, since a string_view need not end in a null. With a
    // 17-character tag a line takes 64 bytes; a tag above 80 characters would be cut by the buffer
    // and lose its line break.
    std::snprintf(buffer, sizeof buffer, "%.*s line %05d: this file is harmless test data.\r\n",
                  static_cast<int>(tag.size()), tag.data(), line);
    text += buffer;
  }
  return text;
}

std::string TextFile() {
  std::string text =
      "\xEF\xBB\xBF"
      "KESTRIX-TEST-FILE\r\n"
      "\r\n"
      "This is the Kestrix test file. It is plain text and completely harmless.\r\n"
      "Its fingerprint is listed in Kestrix's demo signature database under the name\r\n"
      "Test.Kestrix-Test-File, so that a scan reports it as a detection. Use it to see\r\n"
      "how a detection looks, to try quarantine, restore and delete, and to check that\r\n"
      "scanning works, without any real malware. Write it with: kestrix-cli testfile DIR\r\n"
      "\r\n"
      "这是 Kestrix 测试文件。它是纯文本，完全无害。\r\n"
      "Kestrix 的演示特征库以 Test.Kestrix-Test-File 的名称收录了它的特征码，\r\n"
      "因此扫描会将它报告为威胁，用于演示检测、隔离、还原和删除。\r\n"
      "\r\n";
  text += Filler("KESTRIX-TEST-FILE", text.size());
  return text;
}

std::string PageFile() {
  std::string text =
      "<!DOCTYPE html>\r\n"
      "<html><head><meta charset=\"utf-8\"><title>Kestrix test page</title></head>\r\n"
      "<body><h1>KESTRIX-TEST-PAGE</h1>\r\n"
      "<p>This is the Kestrix test page. It is plain text, holds no script and is\r\n"
      "completely harmless. Kestrix's demo signature database lists its fingerprint\r\n"
      "under the name Test.Kestrix-Test-Page, so that a scan reports it.</p>\r\n"
      "<p>这是 Kestrix 测试网页，纯文本，不含脚本，完全无害。</p>\r\n"
      "<pre>\r\n";
  text += Filler("KESTRIX-TEST-PAGE", text.size() + 24);
  // The closing tags start at byte 23,976 or later, beyond the 23,000 bytes a fingerprint samples.
  text += "</pre></body></html>\r\n";
  return text;
}

}  // namespace

// Builds the contents anew on each call, while the names view string literals and outlive the
// result. The contents already hold CR LF pairs, so they must be written in binary mode: text mode
// on Windows would add a second CR.
std::vector<TestFile> KestrixTestFiles() {
  return {
      TestFile{"kestrix-test-file.txt", "Test.Kestrix-Test-File", Bytes(TextFile())},
      TestFile{"kestrix-test-page.htm", "Test.Kestrix-Test-Page", Bytes(PageFile())},
  };
}

}  // namespace scanner
