// Helpers that every platform implementation shares.
#include "platform/Files.h"
#include "platform/System.h"

namespace platform {

std::string JoinPath(const Files& files, std::string_view folder, std::string_view name) {
  std::string out(folder);
  const char sep = files.Separator();
  if (!out.empty() && out.back() != sep) out += sep;
  out += name;
  return out;
}

double Today(System& system) {
  base::DateTime now = system.Now();
  now.hour = now.minute = now.second = 0;
  return base::ToOleDate(now);
}

}  // namespace platform
