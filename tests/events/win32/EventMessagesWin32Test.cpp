// The message table both programs carry for the event source "Kestrix", read back with
// FormatMessageW as Event Viewer reads it, and the Application log writer.
#include <windows.h>
// winbase.h's old Yield() macro would rename the scanner observer's Yield.
#undef Yield

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/Text.h"
#include "events/engine/OutcomeEvents.h"
#include "platform/win32/ApplicationEventLog.h"

namespace {

// On Windows wchar_t is 16 bits wide, so copying unit by unit keeps surrogate pairs whole.
std::wstring Wide(const std::string& text) {
  const std::u16string wide = base::text::Utf8ToUtf16Lossy(text);
  return std::wstring(wide.begin(), wide.end());
}

std::string Narrow(const std::wstring& text) {
  return base::text::Utf16ToUtf8Lossy(std::u16string(text.begin(), text.end()));
}

// The event's text as Event Viewer shows it: the message of `id` in `language` with the
// entry's fields as insertion strings.
std::string Formatted(HMODULE module, DWORD id, WORD language, const platform::LogEntry& entry) {
  // Holds the strings that the pointers in `arguments` refer to. It must be filled completely
  // before the first pointer is taken, since growing the vector can move the strings, and it must
  // outlive the FormatMessageW call.
  std::vector<std::wstring> values;
  for (const auto& field : entry.fields) values.push_back(Wide(field.second));
  std::vector<DWORD_PTR> arguments;
  for (const std::wstring& value : values) arguments.push_back(reinterpret_cast<DWORD_PTR>(value.c_str()));
  wchar_t* text = nullptr;
  // FORMAT_MESSAGE_ALLOCATE_BUFFER makes the call store the address of its own buffer in `text`,
  // hence the cast of a pointer to a pointer. FORMAT_MESSAGE_ARGUMENT_ARRAY makes it read the last
  // parameter as an array of DWORD_PTR, not as a real va_list.
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_ARGUMENT_ARRAY, module, id,
      language, reinterpret_cast<wchar_t*>(&text), 0, reinterpret_cast<va_list*>(arguments.data()));
  // A marker instead of an empty string, so a failed comparison names the id; the loop over all
  // ids below searches for its beginning.
  if (length == 0) return "<no message " + std::to_string(id) + ">";
  std::string result = Narrow(std::wstring(text, length));
  // The buffer belongs to the caller and is freed with LocalFree, after the text has been copied
  // out.
  LocalFree(text);
  return result;
}

TEST(EventMessagesWin32Test, BothProgramsShowEveryEventsTextInEnglishAndChinese) {
  protection::ThreatReport report;
  report.path = "C:\\Temp\\病毒.exe";
  report.threatName = "Trojan.Test";
  report.processId = 4242;
  report.processEnd = processes::EndOutcome::Ended;
  report.action = protection::FileAction::Quarantined;
  report.quarantine.itemName = "病毒.exe.exe.zeq";
  // Also used as the arguments for each id in the last loop: it has the full list of fields, so
  // every insertion in a message finds a string whatever event the id stands for.
  const platform::LogEntry quarantined = events::ToLogEntry(events::ThreatEvent(report));
  const struct {
    events::SecurityEvent event;
    std::string english;
    std::string chinese;
  } cases[] = {
      {events::ThreatEvent(report), "Threat Trojan.Test quarantined as 病毒.exe.exe.zeq: C:\\Temp\\病毒.exe",
       "威胁 Trojan.Test 已隔离为 病毒.exe.exe.zeq: C:\\Temp\\病毒.exe"},
      {events::DeleteEvent("a.zeq"), "Quarantined item a.zeq deleted", "隔离文件 a.zeq 已清除"},
      {events::RestoreEvent("a.zeq", "C:\\a.exe", false), "Quarantined item a.zeq restored as C:\\a.exe",
       "隔离文件 a.zeq 已还原为 C:\\a.exe"},
      {events::ProtectionEvent(true), "Real-time protection switched on", "主动防御已开启"},
      {events::ProtectionEvent(false), "Real-time protection switched off", "主动防御已关闭"},
  };
  for (const char* path : {KESTRIX_APP_EXE, KESTRIX_CLI_EXE}) {
    // Opened as data, the program's resources can be read without running any of its code.
    HMODULE module = LoadLibraryExW(Wide(path).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(module, nullptr) << path;
    for (const auto& c : cases) {
      const platform::LogEntry entry = events::ToLogEntry(c.event);
      // rfind with position 0 matches at the start or not at all, so this checks the beginning of
      // the message and leaves room for further details after it.
      EXPECT_EQ(
          Formatted(module, entry.eventId, MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), entry).rfind(c.english, 0), 0u)
          << path << " " << entry.eventId;
      EXPECT_EQ(Formatted(module, entry.eventId, MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED), entry)
                    .rfind(c.chinese, 0),
                0u)
          << path << " " << entry.eventId;
    }
    // Every id the program writes has its text, in both languages.
    for (const DWORD id : {1000, 1001, 1002, 1003, 1004, 1010, 1011, 1100, 1101}) {
      // The language is named explicitly, so the result does not depend on the language of the
      // machine running the test.
      for (const WORD language :
           {MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED)}) {
        EXPECT_EQ(Formatted(module, id, language, quarantined).find("<no message"), std::string::npos)
            << path << " " << id << " " << language;
      }
    }
    FreeLibrary(module);
  }
}

// A delete event leaves most fields empty, so the writer has to pass empty strings too. The check
// covers the result of the write; the entry is not read back from the log.
TEST(EventMessagesWin32Test, TheApplicationLogTakesAnEventWithAllItsStrings) {
  platform::win32::ApplicationEventLog log;
  EXPECT_TRUE(log.Write(events::ToLogEntry(events::DeleteEvent("a.zeq"))));
}

}  // namespace
