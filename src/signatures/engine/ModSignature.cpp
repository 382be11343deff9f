// Reading and writing the signature database file.
#include "signatures/engine/ModSignature.h"

#include <algorithm>
#include <cstring>

#include "base/Text.h"

namespace signatures {
namespace {

constexpr size_t kHeaderSize = 12;
// The smallest record: five empty texts, each a 2-byte count.
constexpr size_t kMinRecordSize = 10;

std::string* FieldOf(SignatureRecord& record, int index) {
  switch (index) {
    case 0: return &record.ThreatName;
    case 1: return &record.AuxText1;
    case 2: return &record.Fingerprint;
    case 3: return &record.AuxText2;
    default: return &record.AuxText3;
  }
}

const std::string& FieldOf(const SignatureRecord& record, int index) {
  return *FieldOf(const_cast<SignatureRecord&>(record), index);
}

std::string FailureText(const base::Error& error, std::string_view procedure) {
  return "Error " + std::to_string(error.number) + " (" + error.text + ") in procedure " + std::string(procedure) +
         " of Form Database";
}

}  // namespace

ParsedDatabase ParseSignatureDatabase(std::span<const uint8_t> bytes) {
  ParsedDatabase parsed;
  uint8_t header[kHeaderSize] = {};
  // An empty span may have no storage at all, which memcpy must never be given.
  if (!bytes.empty()) std::memcpy(header, bytes.data(), std::min(bytes.size(), kHeaderSize));
  int32_t count;
  std::memcpy(&count, header, 4);
  double date;
  std::memcpy(&date, header + 4, 8);
  // The file is little-endian; so are the machines the program runs on.
  parsed.database.header = {count, date};
  parsed.partial = !bytes.empty() && bytes.size() < kHeaderSize;
  if (count < 0) {
    parsed.failure = base::Error::Runtime(base::errc::SubscriptOutOfRange);
    return parsed;
  }

  size_t pos = kHeaderSize;
  const size_t size = bytes.size();
  if (pos < size) {
    const size_t room = (size - pos + kMinRecordSize - 1) / kMinRecordSize;
    const size_t expected = std::min(static_cast<size_t>(count), room);
    parsed.database.records.reserve(expected);
    parsed.storedRecords.reserve(expected);
  }
  for (int32_t index = 0; index < count && pos < size; ++index) {
    SignatureRecord record;
    std::string stored;
    bool whole = true;
    for (int field = 0; field < 5; ++field) {
      if (!whole || pos + 2 > size) {
        whole = false;
        stored.append(2, '\0');
        pos = size;
        continue;
      }
      const size_t length = static_cast<size_t>(bytes[pos]) | static_cast<size_t>(bytes[pos + 1]) << 8;
      if (pos + 2 + length > size) {
        whole = false;
        stored.append(2, '\0');
        pos = size;
        continue;
      }
      const std::string_view text(reinterpret_cast<const char*>(bytes.data() + pos + 2), length);
      *FieldOf(record, field) = base::text::Cp936ToUtf8Lossy(text);
      stored.append(reinterpret_cast<const char*>(bytes.data() + pos), 2 + length);
      pos += 2 + length;
    }
    if (!whole) parsed.partial = true;
    parsed.database.records.push_back(std::move(record));
    parsed.storedRecords.push_back(std::move(stored));
  }
  if (parsed.database.records.size() < static_cast<size_t>(count)) parsed.partial = true;
  return parsed;
}

base::Expected<std::string> EncodeRecord(const SignatureRecord& record) {
  std::string out;
  for (int field = 0; field < 5; ++field) {
    auto bytes = base::text::Utf8ToCp936(FieldOf(record, field));
    if (!bytes) return base::Error::Runtime(base::errc::InvalidProcedureCall);
    if (bytes->size() > 0xFFFF) return base::Error::Runtime(base::errc::Overflow);
    out += static_cast<char>(bytes->size() & 0xFF);
    out += static_cast<char>(bytes->size() >> 8);
    out += *bytes;
  }
  return out;
}

std::string LoadFailureText(const base::Error& error) { return FailureText(error, "GetData"); }

std::string AppendFailureText(const base::Error& error) { return FailureText(error, "PutData"); }

std::string DefaultDatabasePath(platform::Files& files, platform::System& system) {
  return platform::JoinPath(files, system.ApplicationFolder(), kDatabaseFileName);
}

ModSignature::ModSignature(platform::Files& files, platform::System& system, std::string databasePath)
    : files_(files), system_(system), path_(std::move(databasePath)) {}

base::Expected<void> ModSignature::LoadSignatures() {
  database_ = {};
  storedRecords_.clear();
  index_.clear();
  auto content = files_.ReadAll(path_);
  if (!content) return content.error();
  ParsedDatabase parsed = ParseSignatureDatabase(*content);
  database_ = std::move(parsed.database);
  storedRecords_ = std::move(parsed.storedRecords);
  Reindex();
  if (parsed.failure) return *parsed.failure;
  return {};
}

base::Expected<void> ModSignature::AppendSignature(std::string_view threatName, std::string_view auxText,
                                                   std::string_view fingerprint) {
  SignatureRecord record{std::string(threatName), std::string(auxText), std::string(fingerprint), {}, {}};
  auto stored = EncodeRecord(record);
  if (!stored) return stored.error();

  // Beside the file the database is, when its path is a link: every writer of that
  // file takes the same lock, whatever name it knows the file by.
  auto lock = files_.LockFile(files_.FinalTarget(path_) + ".lock");
  if (!lock) return lock.error();
  // Read again under the lock: another writer may have added records since the load.
  std::vector<uint8_t> current;
  if (auto content = files_.ReadAll(path_)) {
    current = std::move(*content);
  } else if (content.error().number != base::errc::FileNotFound) {
    return content.error();
  }
  ParsedDatabase parsed = ParseSignatureDatabase(current);
  if (parsed.failure) return *parsed.failure;
  // What could not be read would be lost by the rewrite.
  if (parsed.partial) return base::Error::Runtime(base::errc::InputPastEndOfFile);
  if (parsed.database.records.size() >= 0x7FFFFFFF) return base::Error::Runtime(base::errc::Overflow);

  SignatureHeader header;
  header.RecordCount = static_cast<int32_t>(parsed.database.records.size() + 1);
  header.ReleaseDate = platform::Today(system_);

  size_t total = kHeaderSize + stored->size();
  for (const std::string& r : parsed.storedRecords) total += r.size();
  std::vector<uint8_t> file(kHeaderSize);
  file.reserve(total);
  std::memcpy(file.data(), &header.RecordCount, 4);
  std::memcpy(file.data() + 4, &header.ReleaseDate, 8);
  for (const std::string& r : parsed.storedRecords) file.insert(file.end(), r.begin(), r.end());
  file.insert(file.end(), stored->begin(), stored->end());

  if (auto written = files_.WriteAllAtomic(path_, file); !written) return written.error();

  database_ = std::move(parsed.database);
  storedRecords_ = std::move(parsed.storedRecords);
  database_.header = header;
  database_.records.push_back(std::move(record));
  storedRecords_.push_back(std::move(*stored));
  Reindex();
  return {};
}

std::span<const uint32_t> ModSignature::FindByFingerprint(std::string_view fingerprint) const {
  auto found = index_.find(std::string(fingerprint));
  if (found == index_.end()) return {};
  return found->second;
}

const SignatureRecord* ModSignature::FirstMatch(std::string_view fingerprint) const {
  auto matches = FindByFingerprint(fingerprint);
  return matches.empty() ? nullptr : &database_.records[matches.front()];
}

void ModSignature::Reindex() {
  index_.clear();
  index_.reserve(database_.records.size());
  for (size_t i = 0; i < database_.records.size(); ++i) {
    index_[database_.records[i].Fingerprint].push_back(static_cast<uint32_t>(i));
  }
}

}  // namespace signatures
