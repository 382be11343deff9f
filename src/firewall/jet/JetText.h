// Text values as a Jet file stores them, turned into UTF-8.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "firewall/jet/JetHeader.h"

namespace jet {

/// Jet 4 text is UTF-16 (UCS-2) or, when it starts with FF FE, compressed: single
/// bytes standing for U+0000-U+00FF, each 00 byte switching between that and
/// two-byte units. Jet 3 text is in the file's code page: code page 936 when the
/// header names it, Windows-1252 for every other. Never fails: an unpaired surrogate
/// becomes U+FFFD and a trailing odd byte is dropped.
std::string DecodeText(const JetHeader& header, std::span<const uint8_t> bytes);

/// Windows-1252 bytes as UTF-8; the five bytes that code page leaves undefined keep
/// their own values (U+0081...), as the system's converter does.
std::string Cp1252ToUtf8(std::span<const uint8_t> bytes);

}  // namespace jet
