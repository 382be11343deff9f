// Digests from CNG (bcrypt.dll), the system's cryptographic primitives.
#include "platform/Digests.h"

#include <windows.h>

#include <algorithm>

#include <bcrypt.h>

namespace platform {
namespace {

// One provider per algorithm for the life of the program: opening one is the costly
// step, and a provider serves any number of hash objects.
BCRYPT_ALG_HANDLE Provider(DigestKind kind) {
  auto open = [](const wchar_t* name) {
    BCRYPT_ALG_HANDLE handle = nullptr;
    return BCRYPT_SUCCESS(BCryptOpenAlgorithmProvider(&handle, name, nullptr, 0)) ? handle : nullptr;
  };
  static const BCRYPT_ALG_HANDLE md5 = open(BCRYPT_MD5_ALGORITHM);
  static const BCRYPT_ALG_HANDLE sha1 = open(BCRYPT_SHA1_ALGORITHM);
  static const BCRYPT_ALG_HANDLE sha256 = open(BCRYPT_SHA256_ALGORITHM);
  switch (kind) {
    case DigestKind::Md5: return md5;
    case DigestKind::Sha1: return sha1;
    case DigestKind::Sha256: break;
  }
  return sha256;
}

class CngDigester final : public Digester {
 public:
  CngDigester(DigestKind kind, BCRYPT_ALG_HANDLE provider, BCRYPT_HASH_HANDLE hash)
      : kind_(kind), provider_(provider), hash_(hash) {}
  ~CngDigester() override {
    if (hash_ != nullptr) BCryptDestroyHash(hash_);
  }
  CngDigester(const CngDigester&) = delete;
  CngDigester& operator=(const CngDigester&) = delete;

  void Update(std::span<const uint8_t> bytes) override {
    // BCryptHashData takes at most 4 GiB at a time.
    while (healthy_ && hash_ != nullptr && !bytes.empty()) {
      const ULONG piece = static_cast<ULONG>(std::min<size_t>(bytes.size(), 0x40000000));
      healthy_ = BCRYPT_SUCCESS(BCryptHashData(hash_, const_cast<PUCHAR>(bytes.data()), piece, 0));
      bytes = bytes.subspan(piece);
    }
  }

  base::Expected<Digest> Finish() override {
    Digest digest;
    digest.kind = kind_;
    const bool finished =
        healthy_ && hash_ != nullptr &&
        BCRYPT_SUCCESS(BCryptFinishHash(hash_, digest.bytes.data(), static_cast<ULONG>(DigestLength(kind_)), 0));
    // A finished hash object cannot take more data: the next digest gets a new one.
    if (hash_ != nullptr) BCryptDestroyHash(hash_);
    hash_ = nullptr;
    healthy_ = BCRYPT_SUCCESS(BCryptCreateHash(provider_, &hash_, nullptr, 0, nullptr, 0, 0));
    if (!finished) return base::Error::Runtime(base::errc::PathFileAccessError);
    return digest;
  }

 private:
  DigestKind kind_;
  BCRYPT_ALG_HANDLE provider_;
  BCRYPT_HASH_HANDLE hash_;
  bool healthy_ = true;
};

}  // namespace

base::Expected<std::unique_ptr<Digester>> CreateDigester(DigestKind kind) {
  const BCRYPT_ALG_HANDLE provider = Provider(kind);
  if (provider == nullptr) return base::Error::Runtime(base::errc::PathFileAccessError);
  BCRYPT_HASH_HANDLE hash = nullptr;
  if (!BCRYPT_SUCCESS(BCryptCreateHash(provider, &hash, nullptr, 0, nullptr, 0, 0))) {
    return base::Error::Runtime(base::errc::PathFileAccessError);
  }
  return std::unique_ptr<Digester>(std::make_unique<CngDigester>(kind, provider, hash));
}

}  // namespace platform
