// The first page of a Jet file: which format it is and how its pages are laid out.
#pragma once

#include <cstdint>

#include "base/Error.h"
#include "firewall/jet/ByteSource.h"

namespace jet {

enum class Version { Jet3, Jet4 };

struct JetHeader {
  Version version = Version::Jet4;
  uint32_t pageSize = 4096;
  /// The code page of the file's 8-bit texts (Jet 3 text, object names).
  uint16_t codePage = 1252;
  /// Whole pages the source holds; a page number at or beyond it is damage.
  uint64_t pageCount = 0;
};

/// Reads and checks the header page. Anything but an unencrypted Jet 3 or Jet 4 file
/// (or a later file of Jet 4's page layout) is error::UnrecognizedFormat; a failed read
/// is the source's error.
base::Expected<JetHeader> ReadJetHeader(ByteSource& source);

}  // namespace jet
