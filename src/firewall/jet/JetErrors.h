// The error numbers the Jet reader gives, the database engine's own.
#pragma once

#include <string>

#include "base/Error.h"

namespace jet {

/// Error numbers of base::Error values made by the reader. Failures of the byte source
/// itself pass through with their own numbers.
namespace error {
/// Not a Jet file, a format we do not read, or a damaged one.
inline constexpr int UnrecognizedFormat = 3343;
/// No table of that name.
inline constexpr int TableNotFound = 3078;
/// No column of that name.
inline constexpr int ItemNotFound = 3265;
/// A text asked of a column that holds no text.
inline constexpr int TypeMismatch = 3464;
}  // namespace error

/// A damaged or foreign file; `what` says what was wrong (for developers, not boxes).
inline base::Error Damaged(std::string what) { return base::Error{error::UnrecognizedFormat, std::move(what), "jet"}; }

}  // namespace jet
