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

bool IsAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char ch) { return static_cast<unsigned char>(ch) < 0x80; });
}

std::string FailureText(const base::Error& error, std::string_view procedure) {
  return "Error " + std::to_string(error.number) + " (" + error.text + ") in procedure " + std::string(procedure) +
         " of Form Database";
}

}  // namespace

namespace {

// The header and what the walk over the records found.
struct WalkSummary {
  SignatureHeader header;
  std::optional<base::Error> failure;
  bool partial = false;
};

// An upper bound of the records a content can hold, whatever its header says.
size_t MostRecords(std::span<const uint8_t> bytes, int32_t count) {
  if (count <= 0 || bytes.size() <= kHeaderSize) return 0;
  const size_t room = (bytes.size() - kHeaderSize + kMinRecordSize - 1) / kMinRecordSize;
  return std::min(static_cast<size_t>(count), room);
}

// Calls onRecord(extent) for each record of the content, in order.
template <typename OnRecord>
WalkSummary WalkRecords(std::span<const uint8_t> bytes, OnRecord onRecord) {
  WalkSummary summary;
  uint8_t header[kHeaderSize] = {};
  // An empty span may have no storage at all, which memcpy must never be given.
  if (!bytes.empty()) std::memcpy(header, bytes.data(), std::min(bytes.size(), kHeaderSize));
  int32_t count;
  std::memcpy(&count, header, 4);
  double date;
  std::memcpy(&date, header + 4, 8);
  // The file is little-endian; so are the machines the program runs on.
  summary.header = {count, date};
  summary.partial = !bytes.empty() && bytes.size() < kHeaderSize;
  if (bytes.size() > UINT32_MAX) {
    summary.failure = base::Error::Runtime(base::errc::Overflow);
    return summary;
  }
  if (count < 0) {
    summary.failure = base::Error::Runtime(base::errc::SubscriptOutOfRange);
    return summary;
  }
  size_t pos = kHeaderSize;
  const size_t size = bytes.size();
  int32_t found = 0;
  for (; found < count && pos < size; ++found) {
    const size_t start = pos;
    for (int field = 0; field < 5; ++field) {
      const size_t length =
          pos + 2 <= size ? static_cast<size_t>(bytes[pos]) | static_cast<size_t>(bytes[pos + 1]) << 8 : 0;
      if (pos + 2 > size || pos + 2 + length > size) {
        summary.partial = true;
        pos = size;
        break;
      }
      pos += 2 + length;
    }
    onRecord(RecordExtent{static_cast<uint32_t>(start), static_cast<uint32_t>(pos - start)});
  }
  if (found < count) summary.partial = true;
  return summary;
}

}  // namespace

DatabaseLayout ReadDatabaseLayout(std::span<const uint8_t> bytes) {
  DatabaseLayout layout;
  int32_t count = 0;
  if (bytes.size() >= 4) std::memcpy(&count, bytes.data(), 4);
  layout.records.reserve(MostRecords(bytes, count));
  WalkSummary summary = WalkRecords(bytes, [&](const RecordExtent& record) { layout.records.push_back(record); });
  layout.header = summary.header;
  layout.failure = summary.failure;
  layout.partial = summary.partial;
  return layout;
}

std::string_view FieldBytes(std::span<const uint8_t> bytes, const RecordExtent& record, int field) {
  const size_t end = size_t{record.offset} + record.size;
  size_t pos = record.offset;
  for (int at = 0;; ++at) {
    if (pos + 2 > end) return {};
    const size_t length = static_cast<size_t>(bytes[pos]) | static_cast<size_t>(bytes[pos + 1]) << 8;
    if (pos + 2 + length > end) return {};
    if (at == field) return {reinterpret_cast<const char*>(bytes.data() + pos + 2), length};
    pos += 2 + length;
  }
}

SignatureRecord DecodeRecord(std::span<const uint8_t> bytes, const RecordExtent& record) {
  SignatureRecord decoded;
  for (int field = 0; field < 5; ++field) {
    *FieldOf(decoded, field) = base::text::Cp936ToUtf8Lossy(FieldBytes(bytes, record, field));
  }
  return decoded;
}

ParsedDatabase ParseSignatureDatabase(std::span<const uint8_t> bytes) {
  DatabaseLayout layout = ReadDatabaseLayout(bytes);
  ParsedDatabase parsed;
  parsed.database.header = layout.header;
  parsed.failure = layout.failure;
  parsed.partial = layout.partial;
  parsed.database.records.reserve(layout.records.size());
  parsed.storedRecords.reserve(layout.records.size());
  for (const RecordExtent& record : layout.records) {
    parsed.database.records.push_back(DecodeRecord(bytes, record));
    // The whole texts as stored; each text that was cut, or never began, as an empty one.
    std::string stored;
    for (int field = 0; field < 5; ++field) {
      const std::string_view text = FieldBytes(bytes, record, field);
      stored += static_cast<char>(text.size() & 0xFF);
      stored += static_cast<char>(text.size() >> 8);
      stored.append(text);
    }
    parsed.storedRecords.push_back(std::move(stored));
  }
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
  Adopt({});
  auto content = files_.ReadAllLarge(path_);
  if (!content) return content.error();
  if (auto failure = Adopt(std::move(*content))) return *failure;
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
  std::vector<uint8_t> existing;
  if (auto content = files_.ReadAll(path_)) {
    existing = std::move(*content);
  } else if (content.error().number != base::errc::FileNotFound) {
    return content.error();
  }
  const DatabaseLayout current = ReadDatabaseLayout(existing);
  if (current.failure) return *current.failure;
  // What could not be read would be lost by the rewrite.
  if (current.partial) return base::Error::Runtime(base::errc::InputPastEndOfFile);
  if (current.records.size() >= 0x7FFFFFFF) return base::Error::Runtime(base::errc::Overflow);

  SignatureHeader header;
  header.RecordCount = static_cast<int32_t>(current.records.size() + 1);
  header.ReleaseDate = platform::Today(system_);

  // The records as stored, from the header's end to the end of the last one it counts.
  std::vector<uint8_t> file(kHeaderSize);
  std::memcpy(file.data(), &header.RecordCount, 4);
  std::memcpy(file.data() + 4, &header.ReleaseDate, 8);
  if (!current.records.empty()) {
    const RecordExtent& last = current.records.back();
    file.reserve(last.offset + last.size + stored->size());
    file.insert(file.end(), existing.begin() + kHeaderSize,
                existing.begin() + static_cast<std::ptrdiff_t>(last.offset + last.size));
  }
  file.insert(file.end(), stored->begin(), stored->end());

  if (auto written = files_.WriteAllAtomic(path_, file); !written) return written.error();

  base::LargeBuffer adopted(file.size());
  std::memcpy(adopted.data(), file.data(), file.size());
  Adopt(std::move(adopted));
  return {};
}

const std::vector<SignatureRecord>& ModSignature::Records() const {
  std::lock_guard<std::mutex> hold(decodedMutex_);
  if (!decoded_) {
    std::vector<SignatureRecord> records;
    records.reserve(recordCount_);
    for (const RecordExtent& record : Extents()) records.push_back(DecodeRecord(Content(), record));
    decoded_ = std::move(records);
  }
  return *decoded_;
}

std::string ModSignature::ThreatNameOf(uint32_t index) const {
  if (index >= recordCount_) return {};
  return base::text::Cp936ToUtf8Lossy(FieldBytes(Content(), Extents()[index], 0));
}

std::span<const RecordExtent> ModSignature::Extents() const {
  return {reinterpret_cast<const RecordExtent*>(index_.data()), recordCount_};
}

std::string_view ModSignature::KeyOf(uint32_t index) const {
  if (auto converted = convertedKeys_.find(index); converted != convertedKeys_.end()) return converted->second;
  return FieldBytes(Content(), Extents()[index], 2);
}

uint32_t& ModSignature::SlotOf(std::string_view key) const {
  const size_t mask = slotCount_ - 1;
  for (size_t slot = std::hash<std::string_view>{}(key)&mask;; slot = (slot + 1) & mask) {
    if (slots_[slot] == 0 || KeyOf(slots_[slot] - 1) == key) return slots_[slot];
  }
}

std::vector<uint32_t> ModSignature::FindByFingerprint(std::string_view fingerprint) const {
  std::vector<uint32_t> found;
  if (slotCount_ == 0) return found;
  for (uint32_t at = SlotOf(fingerprint); at != 0; at = next_[at - 1]) found.push_back(at - 1);
  return found;
}

const SignatureRecord* ModSignature::FirstMatch(std::string_view fingerprint) const {
  const auto matches = FindByFingerprint(fingerprint);
  return matches.empty() ? nullptr : &Records()[matches.front()];
}

std::optional<base::Error> ModSignature::Adopt(base::LargeBuffer content) {
  {
    std::lock_guard<std::mutex> hold(decodedMutex_);
    decoded_.reset();
  }
  content_ = std::move(content);
  convertedKeys_.clear();
  int32_t count = 0;
  if (content_.size() >= 4) std::memcpy(&count, content_.data(), 4);
  const size_t most = MostRecords(Content(), count);
  // Twice as many slots as records at least, so that probe runs stay short.
  size_t capacity = 16;
  while (capacity < most * 2) capacity *= 2;
  slotCount_ = most == 0 ? 0 : capacity;
  index_ = base::LargeBuffer(most * (sizeof(RecordExtent) + sizeof(uint32_t)) + slotCount_ * sizeof(uint32_t));
  auto* extents = reinterpret_cast<RecordExtent*>(index_.data());
  next_ = reinterpret_cast<uint32_t*>(index_.data() + most * sizeof(RecordExtent));
  slots_ = next_ + most;

  recordCount_ = 0;
  const WalkSummary summary =
      WalkRecords(Content(), [&](const RecordExtent& record) { extents[recordCount_++] = record; });
  header_ = summary.header;
  for (uint32_t index = 0; index < recordCount_; ++index) {
    const std::string_view stored = FieldBytes(Content(), extents[index], 2);
    if (!IsAscii(stored)) convertedKeys_.emplace(index, base::text::Cp936ToUtf8Lossy(stored));
  }
  // From the last record to the first, each becomes the head of its chain, so that a
  // chain lists its records in their order.
  for (uint32_t index = recordCount_; index-- > 0;) {
    uint32_t& head = SlotOf(KeyOf(index));
    next_[index] = head;
    head = index + 1;
  }
  return summary.failure;
}

}  // namespace signatures
