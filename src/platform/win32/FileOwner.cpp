// The owner of an open file, held against the accounts a program may trust: its own
// and the administrators'.
#include "platform/win32/Files.h"

#include <vector>

#include "base/win32/OwnedHandle.h"

#include <windows.h>
#include <aclapi.h>

namespace platform::win32 {
namespace {

struct LocalMemory {
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  ~LocalMemory() { LocalFree(descriptor); }
};

bool OwnerIsThisProcess(PSID owner) {
  HANDLE raw = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &raw)) return false;
  const base::win32::OwnedHandle token(raw);
  DWORD size = 0;
  GetTokenInformation(token.Get(), TokenUser, nullptr, 0, &size);
  if (size == 0) return false;
  std::vector<unsigned char> buffer(size);
  if (!GetTokenInformation(token.Get(), TokenUser, buffer.data(), size, &size)) return false;
  return EqualSid(owner, reinterpret_cast<const TOKEN_USER*>(buffer.data())->User.Sid) != FALSE;
}

}  // namespace

bool OwnedByUsOrAdministrators(void* file) {
  PSID owner = nullptr;
  LocalMemory memory;
  if (GetSecurityInfo(file, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr, nullptr,
                      &memory.descriptor) != ERROR_SUCCESS ||
      owner == nullptr || !IsValidSid(owner))
    return false;
  // An elevated administrator's files are owned by the group rather than the account.
  return IsWellKnownSid(owner, WinBuiltinAdministratorsSid) || IsWellKnownSid(owner, WinLocalSystemSid) ||
         OwnerIsThisProcess(owner);
}

}  // namespace platform::win32
