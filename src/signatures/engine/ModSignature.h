// The signature database: its file `Signature.ZEQGuard` and the one in-memory store.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/Error.h"
#include "platform/Files.h"
#include "platform/System.h"

namespace signatures {

inline constexpr std::string_view kDatabaseFileName = "Signature.ZEQGuard";

struct SignatureRecord {
  std::string ThreatName;
  std::string AuxText1;
  std::string Fingerprint;
  std::string AuxText2;
  std::string AuxText3;
  friend bool operator==(const SignatureRecord&, const SignatureRecord&) = default;
};

struct SignatureHeader {
  int32_t RecordCount = 0;
  double ReleaseDate = 0;  ///< date serial: days since 30 December 1899
};

struct SignatureDatabase {
  SignatureHeader header;
  std::vector<SignatureRecord> records;
};

/// What a database file's bytes hold, read the way the loader reads them.
struct ParsedDatabase {
  SignatureDatabase database;
  /// Each record's bytes as stored, so that rewriting the file keeps them exactly.
  std::vector<std::string> storedRecords;
  /// The failure to report, if any (a negative record count); the database then
  /// holds what was read before it.
  std::optional<base::Error> failure;
  /// The content ends before what its header announces (a record cut short, records
  /// missing, or a header cut short): rewriting it from what was read would lose the
  /// rest. An empty content is an empty database, not a partial one.
  bool partial = false;
};

/// Reads a database file's content. A content shorter than its header claims loads
/// every record that begins inside it (missing texts empty) and is `partial`; a
/// missing part of the header reads as zeros. Work and memory are bounded by the content's size,
/// whatever the record count says.
ParsedDatabase ParseSignatureDatabase(std::span<const uint8_t> bytes);

/// The stored form of one record: five times a 16-bit byte count and the text's
/// code page 936 bytes. Fails (5) for a text that the code page cannot hold and (6)
/// for a text longer than 65,535 bytes.
base::Expected<std::string> EncodeRecord(const SignatureRecord& record);

/// "Error 53 (File not found) in procedure GetData of Form Database".
std::string LoadFailureText(const base::Error& error);
/// "Error … (…) in procedure PutData of Form Database".
std::string AppendFailureText(const base::Error& error);

/// The database file of an ApplicationFolder.
std::string DefaultDatabasePath(platform::Files& files, platform::System& system);

/// The store: filled once by LoadSignatures, then read; lookups go through an index
/// by fingerprint.
class ModSignature {
 public:
  ModSignature(platform::Files& files, platform::System& system, std::string databasePath);

  /// Fills the store from the file, dropping any earlier content. On failure the
  /// store holds what the failure left (empty for a missing file; the header alone
  /// for a negative record count) and the Error is what the caller shows with
  /// LoadFailureText.
  base::Expected<void> LoadSignatures();

  /// Adds a record (AuxText2 and AuxText3 empty), sets the header's count to the new
  /// number of records and its date to today, and replaces the file atomically. The
  /// whole cycle holds the lock file beside the database (its name and ".lock"), and
  /// the file is read again under it, so that appends running at once, here or in
  /// other programs, all keep their records; the store then holds what the file holds.
  /// A missing file is started afresh. A file that does not load whole is never
  /// rewritten: a negative count fails (9), a partial content (62). On failure the
  /// file and the store are both as they were.
  base::Expected<void> AppendSignature(std::string_view threatName, std::string_view auxText,
                                       std::string_view fingerprint);

  const SignatureDatabase& Database() const { return database_; }
  const SignatureHeader& Header() const { return database_.header; }
  const std::vector<SignatureRecord>& Records() const { return database_.records; }
  const std::string& DatabasePath() const { return path_; }

  /// Indices of every record whose Fingerprint equals `fingerprint` exactly
  /// (case-sensitive), in record order; empty when there is none.
  std::span<const uint32_t> FindByFingerprint(std::string_view fingerprint) const;

  /// The first record with that fingerprint, or none.
  const SignatureRecord* FirstMatch(std::string_view fingerprint) const;

 private:
  void Reindex();

  platform::Files& files_;
  platform::System& system_;
  std::string path_;
  SignatureDatabase database_;
  std::vector<std::string> storedRecords_;
  std::unordered_map<std::string, std::vector<uint32_t>> index_;
};

}  // namespace signatures
