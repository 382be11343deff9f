// The signature database: its file `Signature.ZEQGuard` and the one in-memory store.
#pragma once

#include <cstdint>
#include <mutex>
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

/// Where one record lies in a database file's content.
struct RecordExtent {
  uint32_t offset = 0;  ///< its first count byte
  uint32_t size = 0;    ///< the bytes it covers; a record cut short runs to the content's end
};

/// A database file's content as the loader reads it: the header and the place of each
/// record, no text decoded. The rules of ParseSignatureDatabase apply; a content of
/// 4 GiB or more is not read at all (overflow, 6).
struct DatabaseLayout {
  SignatureHeader header;
  std::vector<RecordExtent> records;
  std::optional<base::Error> failure;
  bool partial = false;
};

DatabaseLayout ReadDatabaseLayout(std::span<const uint8_t> bytes);

/// The stored bytes of one text of a record (0 ThreatName, 1 AuxText1, 2 Fingerprint,
/// 3 AuxText2, 4 AuxText3), code page 936; empty when the record was cut before its end.
std::string_view FieldBytes(std::span<const uint8_t> bytes, const RecordExtent& record, int field);

/// One record's texts as UTF-8 (bytes the code page does not define become U+FFFD).
SignatureRecord DecodeRecord(std::span<const uint8_t> bytes, const RecordExtent& record);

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
/// by fingerprint. It keeps the file's bytes and decodes a record's texts only when
/// they are asked for, so that a load costs little more than reading the file.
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

  const SignatureHeader& Header() const { return header_; }
  size_t RecordCount() const { return recordCount_; }
  /// Every record, decoded at the first call after a load (safe from several threads).
  const std::vector<SignatureRecord>& Records() const;
  /// One record's threat name, decoded on its own.
  std::string ThreatNameOf(uint32_t index) const;
  const std::string& DatabasePath() const { return path_; }

  /// Indices of every record whose Fingerprint equals `fingerprint` exactly
  /// (case-sensitive), in record order; empty when there is none.
  std::vector<uint32_t> FindByFingerprint(std::string_view fingerprint) const;

  /// The first record with that fingerprint, or none.
  const SignatureRecord* FirstMatch(std::string_view fingerprint) const;

 private:
  // Takes `content` as the store's and indexes it by fingerprint; the error of a
  // negative record count, if there is one.
  std::optional<base::Error> Adopt(base::LargeBuffer content);
  std::span<const uint8_t> Content() const { return content_.bytes(); }
  std::span<const RecordExtent> Extents() const;
  std::string_view KeyOf(uint32_t index) const;
  // The slot that holds `key`'s chain, or the free slot where it would go.
  uint32_t& SlotOf(std::string_view key) const;

  platform::Files& files_;
  platform::System& system_;
  std::string path_;
  base::LargeBuffer content_;
  SignatureHeader header_;
  uint32_t recordCount_ = 0;
  // The index, in one block because a load's cost is mostly the memory it first
  // touches: each record's extent; for each record the next one with the same
  // fingerprint (index + 1; 0 ends the chain); and an open-addressing table from a
  // fingerprint's hash to the first record holding it (index + 1; 0 is a free slot).
  base::LargeBuffer index_;
  uint32_t* next_ = nullptr;
  uint32_t* slots_ = nullptr;
  size_t slotCount_ = 0;
  // The fingerprints that are not ASCII, as UTF-8; the others are compared as stored.
  std::unordered_map<uint32_t, std::string> convertedKeys_;
  mutable std::mutex decodedMutex_;
  mutable std::optional<std::vector<SignatureRecord>> decoded_;
};

}  // namespace signatures
