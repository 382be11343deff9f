// Standard texts of the run-time error numbers.
#include "base/Error.h"

namespace base {

std::string RuntimeErrorText(int number) {
  switch (number) {
    case errc::InvalidProcedureCall: return "Invalid procedure call or argument";
    case errc::Overflow: return "Overflow";
    case errc::SubscriptOutOfRange: return "Subscript out of range";
    case errc::BadFileNameOrNumber: return "Bad file name or number";
    case errc::FileNotFound: return "File not found";
    case errc::FileAlreadyExists: return "File already exists";
    case errc::DiskFull: return "Disk full";
    case errc::InputPastEndOfFile: return "Input past end of file";
    case errc::PermissionDenied: return "Permission denied";
    case errc::PathFileAccessError: return "Path/File access error";
    case errc::PathNotFound: return "Path not found";
    default: return "Application-defined or object-defined error";
  }
}

}  // namespace base
