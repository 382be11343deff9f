// A TCP table in memory: rows a test sets, deletions recorded, a listing rendered
// from the rows or scripted as text.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/Network.h"

namespace platform::fake {

/// No rows until set. DeleteTcpRow takes out a row equal to the one given (state
/// aside) and records it; a row that is not there fails (75). The listing is
/// RenderConnectionListing of the rows unless a text was scripted.
class FakeNetwork final : public platform::Network {
 public:
  base::Expected<uint32_t> CountTcpRows() override;
  base::Expected<std::vector<TcpRow>> TcpTable() override;
  base::Expected<void> DeleteTcpRow(const TcpRow& row) override;
  base::Expected<CapturedOutput> ConnectionListing(size_t keepBytes, uint32_t timeoutMs) override;

  // --- Scripting and records ---
  void SetRows(std::vector<TcpRow> rows) { rows_ = std::move(rows); }
  void AddRow(TcpRow row) { rows_.push_back(row); }
  const std::vector<TcpRow>& Rows() const { return rows_; }
  /// The listing's bytes from now on; none goes back to rendering the rows.
  void SetListing(std::optional<std::string> text) { listing_ = std::move(text); }
  /// While set, every call fails as a system without a table would (75).
  void SetFails(bool fails) { fails_ = fails; }
  /// The rows that DeleteTcpRow took out, in order.
  std::vector<TcpRow> deleted;

 private:
  std::vector<TcpRow> rows_;
  std::optional<std::string> listing_;
  bool fails_ = false;
};

}  // namespace platform::fake
