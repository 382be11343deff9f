// Digests from OpenSSL's libcrypto, the library the Linux system keeps up to date.
#include "platform/Digests.h"

#include <openssl/evp.h>

namespace platform {
namespace {

// Fetched once: an implicit fetch at every start would look the algorithm up again
// for each file of a scan.
const EVP_MD* Algorithm(DigestKind kind) {
  static EVP_MD* const md5 = EVP_MD_fetch(nullptr, "MD5", nullptr);
  static EVP_MD* const sha1 = EVP_MD_fetch(nullptr, "SHA1", nullptr);
  static EVP_MD* const sha256 = EVP_MD_fetch(nullptr, "SHA256", nullptr);
  switch (kind) {
    case DigestKind::Md5: return md5;
    case DigestKind::Sha1: return sha1;
    case DigestKind::Sha256: break;
  }
  return sha256;
}

class OpenSslDigester final : public Digester {
 public:
  OpenSslDigester(DigestKind kind, const EVP_MD* algorithm, EVP_MD_CTX* context)
      : kind_(kind), algorithm_(algorithm), context_(context) {
    healthy_ = EVP_DigestInit_ex(context_, algorithm_, nullptr) == 1;
  }
  ~OpenSslDigester() override { EVP_MD_CTX_free(context_); }
  OpenSslDigester(const OpenSslDigester&) = delete;
  OpenSslDigester& operator=(const OpenSslDigester&) = delete;

  void Update(std::span<const uint8_t> bytes) override {
    if (healthy_ && !bytes.empty()) healthy_ = EVP_DigestUpdate(context_, bytes.data(), bytes.size()) == 1;
  }

  base::Expected<Digest> Finish() override {
    Digest digest;
    digest.kind = kind_;
    unsigned int length = 0;
    const bool finished =
        healthy_ && EVP_DigestFinal_ex(context_, digest.bytes.data(), &length) == 1 && length == DigestLength(kind_);
    healthy_ = EVP_DigestInit_ex(context_, algorithm_, nullptr) == 1;
    if (!finished) return base::Error::Runtime(base::errc::PathFileAccessError);
    return digest;
  }

 private:
  DigestKind kind_;
  const EVP_MD* algorithm_;
  EVP_MD_CTX* context_;
  bool healthy_ = false;
};

}  // namespace

base::Expected<std::unique_ptr<Digester>> CreateDigester(DigestKind kind) {
  const EVP_MD* algorithm = Algorithm(kind);
  if (algorithm == nullptr) return base::Error::Runtime(base::errc::PathFileAccessError);
  EVP_MD_CTX* context = EVP_MD_CTX_new();
  if (context == nullptr) return base::Error::Runtime(base::errc::PathFileAccessError);
  return std::unique_ptr<Digester>(std::make_unique<OpenSslDigester>(kind, algorithm, context));
}

}  // namespace platform
