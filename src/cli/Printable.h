// Names and texts from outside (file names, version texts, listings, databases) made
// fit for one line of the tool's output.
#pragma once

#include <string>
#include <string_view>

namespace cli {

/// `text` with every control character written as an escape, so that a name can never
/// end its line, forge another line or cell, or drive the terminal: \n, \r, \t and
/// \xHH for the other C0 controls and DEL, \uHHHH for the C1 controls (U+0080 to
/// U+009F), and \xHH for each byte that is not part of a UTF-8 character. Everything
/// else, backslashes included (they separate Windows paths), stays as it is.
std::string Printable(std::string_view text);

}  // namespace cli
