// kestrix-cli processes [--tsv]
#include <algorithm>

#include "cli/Commands.h"
#include "cli/Printable.h"
#include "processes/engine/ModPowerRemoval.h"

namespace cli {
namespace {

// Columns a terminal shows two cells wide (Chinese, Japanese, Korean and full-width forms).
bool IsWide(char32_t c) {
  // Both ends of each range count. U+4E2D lies in the second range and is wide; U+FF61, the first
  // half-width form, lies just past 0xFF60 and takes one cell.
  return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7A3) ||
         (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
         (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFD);
}

size_t DisplayWidth(std::string_view text) {
  // Counts terminal cells rather than bytes by decoding the UTF-8: the lead byte gives the length
  // of the sequence, and each byte after it adds six bits.
  size_t width = 0;
  for (size_t at = 0; at < text.size();) {
    const auto lead = static_cast<unsigned char>(text[at]);
    const size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    // The mask keeps the payload bits of the lead byte. For E4 B8 AD the length is 3 and the mask
    // 0x0F, so c starts at 4, becomes 0x138, then 0x4E2D, which counts as two cells.
    char32_t c = length == 1 ? lead : lead & (0x3F >> (length - 1));
    // The second bound keeps a sequence cut off at the end of the text from being read past it.
    for (size_t i = 1; i < length && at + i < text.size(); ++i) {
      c = (c << 6) | (static_cast<unsigned char>(text[at + i]) & 0x3F);
    }
    width += IsWide(c) ? 2 : 1;
    at += length;
  }
  return width;
}

}  // namespace

int RunProcesses(Context& context, std::span<const std::string> args) {
  bool tsv = false;
  for (const std::string& arg : Operands(args)) {
    if (arg == "--tsv") {
      tsv = true;
    } else {
      return UsageError(context, CommandNamed("processes"), "unexpected argument " + arg);
    }
  }
  std::vector<std::array<std::string, processes::kColumnCount>> lines;
  std::array<std::string, processes::kColumnCount> header;
  for (size_t i = 0; i < header.size(); ++i) header[i] = std::string(processes::kProcessColumns[i].header);
  // The header goes in as the first line, so it is measured and aligned like the data rows.
  lines.push_back(header);
  // Escaped before the widths are taken, so that the columns line up as shown.
  bool listed = processes::BuildProcessRows(context.platform, {}, [&lines](processes::ProcessRow row) {
    for (std::string& cell : row.cells) cell = Printable(cell);
    lines.push_back(std::move(row.cells));
  });
  if (!listed) {
    context.Err("kestrix-cli processes: the system gives no process list");
    return kExitError;
  }
  if (tsv) {
    for (const auto& cells : lines) context.OutCells({cells.begin(), cells.end()});
    return kExitOk;
  }
  // Widths need every row, so this is a pass of its own before any line is printed.
  std::array<size_t, processes::kColumnCount> widths{};
  for (const auto& cells : lines) {
    for (size_t i = 0; i < cells.size(); ++i) widths[i] = std::max(widths[i], DisplayWidth(cells[i]));
  }
  for (const auto& cells : lines) {
    std::string line;
    for (size_t i = 0; i < cells.size(); ++i) {
      // Cannot go below zero, because widths[i] is the largest DisplayWidth in this column.
      const std::string padding(widths[i] - DisplayWidth(cells[i]), ' ');
      if (i > 0) line += "  ";
      if (processes::kProcessColumns[i].rightAligned) {
        line += padding + cells[i];
      } else {
        line += cells[i];
        // A left-aligned last column gets no padding, which keeps trailing spaces off the line.
        if (i + 1 < cells.size()) line += padding;
      }
    }
    context.Out(line);
  }
  return kExitOk;
}

}  // namespace cli
