// kestrix-cli's results as JSON Lines, parsed back field by field, and its events on a
// system log socket of the test's own: detections, quarantine, restore, delete, the
// watch; hostile names; log sockets that are no log.
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "../CliFixture.h"
#include "events/engine/CarriedText.h"
#include "scanner/engine/TestFiles.h"
#include "signatures/engine/Fingerprint.h"
#include "support/LogSocket.h"

namespace events_cli_test {

using nlohmann::json;

std::vector<json> JsonLines(const std::string& text) {
  std::vector<json> objects;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    EXPECT_TRUE(json::accept(line)) << line;
    if (json::accept(line)) objects.push_back(json::parse(line));
  }
  return objects;
}

/// The value of `name` in a message's structured data, the RFC's escapes undone.
std::optional<std::string> DataValue(const std::string& message, const std::string& name) {
  const std::string start = " " + name + "=\"";
  size_t at = message.find(start);
  if (at == std::string::npos) return std::nullopt;
  std::string value;
  for (at += start.size(); at < message.size() && message[at] != '"'; ++at) {
    if (message[at] == '\\' && at + 1 < message.size() &&
        (message[at + 1] == '"' || message[at + 1] == '\\' || message[at + 1] == ']')) {
      ++at;
    }
    value += message[at];
  }
  return value;
}

/// A text as it was before the outputs carried it (events::CarryAsUtf8).
std::string Uncarried(const std::string& text, bool escaped) {
  return escaped ? events::UnescapeCarried(text).value_or("<not escaped>") : text;
}

const std::regex kUtcTime(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z)");

class EventsCliPosixTest : public cli::testing::CliFixture {
 protected:
  void SetUp() override {
    ASSERT_TRUE(log_.Bound());
    for (const scanner::TestFile& file : scanner::KestrixTestFiles()) {
      ASSERT_EQ(Run({"sig", "add", std::string(file.threatName), signatures::FingerprintOfHead(file.content)}), 0)
          << console_.err;
    }
    ASSERT_EQ(Run({"testfile", folder_ / "scan"}), 0) << console_.err;
    log_.Received();
  }
  std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  testing_support::LogSocket log_;
};

// Every command's --json output: each line one object that parses, with its fields.
TEST_F(EventsCliPosixTest, JsonLinesOfEachCommandParseBackFieldByField) {
  const std::string file = folder_ / "scan/kestrix-test-file.txt";
  const std::string page = folder_ / "scan/kestrix-test-page.htm";
  const std::string fingerprint = signatures::FingerprintOfHead(scanner::KestrixTestFiles()[0].content);
  // Our own listening connection, for connections --json.
  const int listening = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(listening, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(listening, 1), 0);
  socklen_t length = sizeof address;
  ::getsockname(listening, reinterpret_cast<sockaddr*>(&address), &length);
  const std::string local = "127.0.0.1:" + std::to_string(ntohs(address.sin_port));

  const struct {
    std::vector<std::string> args;
    int exit;
    std::function<void(const std::vector<json>&)> check;
  } cases[] = {
      {{"scan", "--json", folder_ / "scan"},
       1,
       [&](const std::vector<json>& lines) {
         ASSERT_EQ(lines.size(), 3u);
         std::set<std::string> paths;
         for (size_t i = 0; i < 2; ++i) {
           const json& event = lines[i];
           paths.insert(event["path"].get<std::string>());
           EXPECT_EQ(event["event"], "found");
           EXPECT_EQ(event["event_id"], 1000);
           EXPECT_EQ(event["signature"], "fingerprint");
           EXPECT_EQ(event["action"], "none");
           EXPECT_EQ(event["outcome"], "found");
           EXPECT_TRUE(std::regex_match(event["time"].get<std::string>(), kUtcTime)) << event;
           EXPECT_FALSE(event.contains("pid"));
           EXPECT_EQ(event["threat"].get<std::string>().rfind("Test.Kestrix-Test-", 0), 0u) << event;
         }
         EXPECT_EQ(paths, (std::set<std::string>{file, page}));
         EXPECT_EQ(lines[2]["summary"], "scan");
         EXPECT_EQ(lines[2]["scanned_objects"], 2);
         EXPECT_EQ(lines[2]["scanned_folders"], 0);
         EXPECT_EQ(lines[2]["infected_files"], 2);
         EXPECT_EQ(lines[2]["quarantine_failures"], 0);
       }},
      {{"scan", "--quarantine", "--json", "--", file},
       1,
       [&](const std::vector<json>& lines) {
         ASSERT_EQ(lines.size(), 2u);
         EXPECT_EQ(lines[0]["event"], "quarantined");
         EXPECT_EQ(lines[0]["event_id"], 1001);
         EXPECT_EQ(lines[0]["path"], file);
         EXPECT_EQ(lines[0]["threat"], "Test.Kestrix-Test-File");
         EXPECT_EQ(lines[0]["fingerprint"], fingerprint);
         EXPECT_EQ(lines[0]["action"], "quarantine");
         EXPECT_EQ(lines[0]["outcome"], "quarantined");
         EXPECT_EQ(lines[0]["item"], "kestrix-test-file.txt.txt.zeq");
       }},
      {{"quarantine", "list", "--json"},
       0,
       [&](const std::vector<json>& lines) {
         ASSERT_EQ(lines.size(), 1u);
         EXPECT_EQ(lines[0]["item"], "kestrix-test-file.txt.txt.zeq");
         EXPECT_EQ(lines[0]["path"], file);
         EXPECT_TRUE(std::regex_match(lines[0]["quarantined"].get<std::string>(),
                                      std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)")));
       }},
      {{"sig", "list", "--json"},
       0,
       [&](const std::vector<json>& lines) {
         ASSERT_EQ(lines.size(), scanner::KestrixTestFiles().size() + 1);
         EXPECT_EQ(lines[0]["threat"], "Test.Kestrix-Test-File");
         EXPECT_EQ(lines[0]["signature"], "fingerprint");
         EXPECT_EQ(lines[0]["fingerprint"], fingerprint);
         EXPECT_EQ(lines[0]["aux1"], "");
         EXPECT_EQ(lines.back()["summary"], "sig");
         EXPECT_EQ(lines.back()["count"], scanner::KestrixTestFiles().size());
         EXPECT_TRUE(std::regex_match(lines.back()["date"].get<std::string>(), std::regex(R"(\d{4}-\d\d-\d\d)")));
       }},
      {{"processes", "--json"},
       0,
       [&](const std::vector<json>& lines) {
         const auto own =
             std::find_if(lines.begin(), lines.end(), [](const json& line) { return line["pid"] == ::getpid(); });
         ASSERT_NE(own, lines.end());
         EXPECT_EQ((*own)["path"], std::filesystem::read_symlink("/proc/self/exe").string());
         EXPECT_EQ((*own)["name"], std::filesystem::read_symlink("/proc/self/exe").filename().string());
         for (const char* key : {"owner", "description", "size", "base_priority", "threads", "attributes",
                                 "priority_class", "fingerprint", "working_set"}) {
           EXPECT_TRUE(own->contains(key)) << key;
         }
       }},
      {{"connections", "--json"},
       0,
       [&](const std::vector<json>& lines) {
         const auto own =
             std::find_if(lines.begin(), lines.end(), [&](const json& line) { return line["local"] == local; });
         ASSERT_NE(own, lines.end()) << local;
         EXPECT_EQ((*own)["protocol"], "TCP");
         EXPECT_EQ((*own)["state"], "LISTENING");
         EXPECT_EQ((*own)["pid"], ::getpid());
         EXPECT_EQ((*own)["path"], std::filesystem::read_symlink("/proc/self/exe").string());
       }},
      {{"rules", "list", "--json", "--rules", std::string(KESTRIX_MDB_FIXTURES "/rules-basic.mdb")},
       0,
       [&](const std::vector<json>& lines) {
         ASSERT_EQ(lines.size(), 9u);
         EXPECT_EQ(lines[0]["rule"], "260EC047");
         // An empty text and a NULL, which the text output cannot tell apart.
         EXPECT_EQ(lines[4]["rule"], std::string());
         EXPECT_EQ(lines[5]["rule"], "中文规则");
         EXPECT_EQ(lines[7]["rule"], nullptr);
         EXPECT_EQ(lines[8]["rule"], "  1234ABCD  ");
       }},
      {{"rules", "has", "260ec047", "DEADBEEF", "--json", "--rules",
        std::string(KESTRIX_MDB_FIXTURES "/rules-basic.mdb")},
       1,
       [&](const std::vector<json>& lines) {
         ASSERT_EQ(lines.size(), 2u);
         EXPECT_EQ(lines[0], json::parse(R"({"key":"260ec047","found":true})"));
         EXPECT_EQ(lines[1], json::parse(R"({"key":"DEADBEEF","found":false})"));
       }},
      {{"fileinfo", "--json", page, folder_ / "missing"},
       2,
       [&](const std::vector<json>& lines) {
         ASSERT_EQ(lines.size(), 2u);
         EXPECT_EQ(lines[0]["path"], page);
         EXPECT_EQ(lines[0]["found"], true);
         EXPECT_EQ(lines[0]["translation"], std::string());
         EXPECT_EQ(lines[0]["CompanyName"], "N/A");
         EXPECT_EQ(lines[0]["short_path"], page);
         EXPECT_EQ(lines[0]["fingerprint"], signatures::FingerprintOfHead(scanner::KestrixTestFiles()[1].content));
         EXPECT_EQ(lines[1]["found"], false);
       }},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Run(c.args), c.exit) << c.args[0] << ": " << console_.err;
    c.check(JsonLines(console_.out));
  }
  ::close(listening);
}

TEST_F(EventsCliPosixTest, JsonIsRefusedWhereACommandHasNoJsonForm) {
  for (const std::vector<std::string>& args : {std::vector<std::string>{"quarantine", "delete-all", "--json"},
                                               {"sig", "add", "--json", "X", "1"},
                                               {"testfile", "--json", folder_ / "t"},
                                               {"kill", "--no-syslog", "1"}}) {
    EXPECT_EQ(Run(args), 2) << args[0];
    EXPECT_EQ(console_.out, "");
  }
}

// Each detection and what became of it, each restore and delete: one datagram each,
// with the event's name, id, severity and fields; nothing with --no-syslog.
TEST_F(EventsCliPosixTest, DetectionsRestoresAndDeletesReachTheSystemLog) {
  const std::string file = folder_ / "scan/kestrix-test-file.txt";
  const std::string page = folder_ / "scan/kestrix-test-page.htm";
  ASSERT_EQ(Run({"scan", "--no-syslog", folder_ / "scan"}), 1) << console_.err;
  EXPECT_TRUE(log_.Received().empty());

  ASSERT_EQ(Run({"scan", folder_ / "scan"}), 1) << console_.err;
  std::vector<std::string> found = log_.Received();
  ASSERT_EQ(found.size(), 2u);
  for (const std::string& message : found) {
    EXPECT_EQ(message.substr(0, 6), "<84>1 ") << message;
    EXPECT_NE(message.find(" kestrix " + std::to_string(::getpid()) +
                           " found [kestrix@32473 event=\"found\" "
                           "event_id=\"1000\" path=\""),
              std::string::npos)
        << message;
    EXPECT_EQ(DataValue(message, "signature"), "fingerprint");
  }

  ASSERT_EQ(Run({"scan", "--quarantine", file}), 1) << console_.err;
  std::vector<std::string> quarantined = log_.Received();
  ASSERT_EQ(quarantined.size(), 1u);
  EXPECT_EQ(quarantined[0].substr(0, 6), "<85>1 ");
  EXPECT_EQ(DataValue(quarantined[0], "event_id"), "1001");
  EXPECT_EQ(DataValue(quarantined[0], "path"), file);
  EXPECT_EQ(DataValue(quarantined[0], "item"), "kestrix-test-file.txt.txt.zeq");
  EXPECT_EQ(DataValue(quarantined[0], "threat"), "Test.Kestrix-Test-File");

  ASSERT_EQ(Run({"quarantine", "restore", "kestrix-test-file.txt.txt.zeq", "--to-origin"}), 0) << console_.err;
  std::vector<std::string> restored = log_.Received();
  ASSERT_EQ(restored.size(), 1u);
  EXPECT_EQ(DataValue(restored[0], "event"), "restored");
  EXPECT_EQ(DataValue(restored[0], "event_id"), "1010");
  EXPECT_EQ(DataValue(restored[0], "path"), file);
  EXPECT_EQ(DataValue(restored[0], "action"), "restore-to-origin");

  ASSERT_EQ(Run({"scan", "--quarantine", folder_ / "scan"}), 1) << console_.err;
  EXPECT_EQ(log_.Received().size(), 2u);
  ASSERT_EQ(Run({"quarantine", "delete", "kestrix-test-file.txt.txt.zeq"}), 0) << console_.err;
  std::vector<std::string> deleted = log_.Received();
  ASSERT_EQ(deleted.size(), 1u);
  EXPECT_EQ(deleted[0].substr(0, 6), "<86>1 ");
  EXPECT_EQ(DataValue(deleted[0], "event_id"), "1011");
  EXPECT_EQ(DataValue(deleted[0], "item"), "kestrix-test-file.txt.txt.zeq");
  ASSERT_EQ(Run({"quarantine", "delete-all"}), 0) << console_.err;
  std::vector<std::string> all = log_.Received();
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(DataValue(all[0], "item"), "kestrix-test-page.htm.htm.zeq");
  // The activity log keeps its own lines as before.
  EXPECT_NE(ReadAll(folder_ / "Log/ZEQ_log.txt").find("kestrix-test-file.txt.txt.zeq"), std::string::npos);
}

// A name with a line break, quotes, a terminal control and a byte that is not UTF-8:
// one JSON line and one datagram per detection, and the exact bytes come back from both.
TEST_F(EventsCliPosixTest, HostileNamesComeBackWholeFromTheJsonAndTheLog) {
  const std::string name = "evil\n{\"event\":\"forged\"}\x1B[31m\t\\\xFF.txt";
  std::filesystem::create_directories(folder_ / "hostile");
  folder_.Write("hostile/" + name, scanner::KestrixTestFiles()[0].content);
  const std::string path = folder_ / "hostile/" + name;
  ASSERT_EQ(Run({"scan", "--quarantine", "--json", folder_ / "hostile"}), 1) << console_.err;
  const std::vector<json> lines = JsonLines(console_.out);
  ASSERT_EQ(lines.size(), 2u) << console_.out;
  EXPECT_EQ(lines[0]["event"], "quarantined");
  EXPECT_EQ(lines[0]["escaped"], json::parse(R"(["path","item"])"));
  EXPECT_EQ(Uncarried(lines[0]["path"], true), path);
  EXPECT_EQ(Uncarried(lines[0]["item"], true), name + ".txt.zeq");
  EXPECT_EQ(lines[1]["summary"], "scan");

  const std::vector<std::string> messages = log_.Received();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(DataValue(messages[0], "escaped"), "path,item");
  EXPECT_EQ(Uncarried(*DataValue(messages[0], "path"), true), path);
  // No control character anywhere in the message: a log that writes lines gets one line,
  // and the name's line break cannot forge an entry of its own.
  EXPECT_EQ(std::count_if(messages[0].begin(), messages[0].end(),
                          [](char ch) { return (ch >= 0 && ch < 0x20) || ch == 0x7F; }),
            0)
      << messages[0];
}

// Whatever is at the log's name, the scan does its work and prints what it prints
// without a log; nothing is written into a file or a FIFO there.
TEST_F(EventsCliPosixTest, ALogSocketThatIsAFileAFifoOrRefusesChangesNothing) {
  ASSERT_EQ(Run({"scan", "--no-syslog", folder_ / "scan"}), 1);
  const std::string expected = console_.out;
  const std::string folder = log_.Folder().Path();
  std::ofstream(folder + "/file") << "kept";
  ASSERT_EQ(::mkfifo((folder + "/fifo").c_str(), 0600), 0);
  for (const std::string& path : {folder + "/missing", folder + "/file", folder + "/fifo", folder}) {
    log_.Name(path);
    EXPECT_EQ(Run({"scan", folder_ / "scan"}), 1) << path;
    EXPECT_EQ(console_.out, expected) << path;
    EXPECT_EQ(console_.err, "") << path;
  }
  // The test's own log, closed: connecting is refused.
  log_.Name(log_.Path());
  log_.Rebind();
  ::unlink(log_.Path().c_str());
  EXPECT_EQ(Run({"scan", folder_ / "scan"}), 1);
  EXPECT_EQ(console_.err, "");
  EXPECT_EQ(ReadAll(folder + "/file"), "kept");
}

// A listed program running when the watch starts is ended by the full pass: the watch's
// JSON and the log say protection on, the threat with its pid, protection off.
TEST_F(EventsCliPosixTest, WatchReportsTheThreatWithItsPidAndTheSwitches) {
  std::string program = ReadAll(KX_GUARD_TARGET);
  const size_t stamp = program.find("KX-GUARD-STAMP-1");
  ASSERT_NE(stamp, std::string::npos);
  // A program of this test's own: no other file on the machine has its fingerprint.
  for (size_t i = stamp + 16; i < std::min(program.size(), stamp + 16 + 4000); ++i) {
    program[i] = static_cast<char>((i * 131 + ::getpid()) & 0xFF);
  }
  std::filesystem::create_directories(folder_ / "threat");
  folder_.Write("threat/kxevents.run", program);
  const std::string threat = folder_ / "threat/kxevents.run";
  std::filesystem::permissions(threat, std::filesystem::perms::owner_all);
  ASSERT_EQ(Run({"sig", "add", "Trojan.Kx.Events",
                 signatures::FingerprintOfHead(
                     std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(program.data()), program.size()))}),
            0);
  const pid_t child = ::fork();
  if (child == 0) {
    ::execl(threat.c_str(), threat.c_str(), "60", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ASSERT_GT(child, 0);
  // Until the program runs its own file.
  for (int i = 0;
       i < 200 && std::filesystem::read_symlink("/proc/" + std::to_string(child) + "/exe").string() != threat; ++i) {
    ::usleep(10000);
  }
  // The guard that blocks programs before they run watches an empty file system of the
  // test's own: this test is about the full pass, and no test guards the machine's own
  // file systems (another test's files would be blocked). Without the rights to mount
  // one, the guard cannot run either.
  testing_support::GuardedMount unused;
  const std::string guarded = unused.Unavailable().empty() ? unused.Path() : (folder_ / "threat");
  const int exit = Run({"watch", "--seconds", "1", "--json", "--path", guarded});
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  EXPECT_EQ(exit, 1) << console_.err;
  const std::vector<json> lines = JsonLines(console_.out);
  ASSERT_EQ(lines.size(), 3u) << console_.out;
  EXPECT_EQ(lines[0]["event"], "protection-on");
  EXPECT_EQ(lines[0]["event_id"], 1100);
  EXPECT_EQ(lines[1]["event"], "quarantined");
  EXPECT_EQ(lines[1]["path"], threat);
  EXPECT_EQ(lines[1]["threat"], "Trojan.Kx.Events");
  EXPECT_EQ(lines[1]["pid"], child);
  EXPECT_EQ(lines[1]["process"], "ended");
  EXPECT_EQ(lines[1]["action"], "end-and-quarantine");
  EXPECT_EQ(lines[1]["item"], "kxevents.run.run.zeq");
  EXPECT_EQ(lines[2]["event"], "protection-off");
  EXPECT_EQ(lines[2]["event_id"], 1101);

  const std::vector<std::string> messages = log_.Received();
  ASSERT_EQ(messages.size(), 3u);
  EXPECT_EQ(DataValue(messages[0], "event_id"), "1100");
  EXPECT_EQ(DataValue(messages[1], "event_id"), "1001");
  EXPECT_EQ(DataValue(messages[1], "pid"), std::to_string(child));
  EXPECT_EQ(DataValue(messages[2], "event_id"), "1101");
}

}  // namespace events_cli_test
