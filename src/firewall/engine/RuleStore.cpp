// The rule store over our own read-only Jet reader.
#include "firewall/engine/RuleStore.h"

#include <functional>
#include <memory>

#include "firewall/jet/JetDatabase.h"
#include "firewall/jet/JetErrors.h"

namespace firewall {
namespace {

namespace errc = base::errc;

// The file's size is taken once at open: the reader bounds every page by it.
class FileSource final : public jet::ByteSource {
 public:
  // Takes over the open file handle, so the file stays open exactly as long as this source lives.
  FileSource(std::unique_ptr<platform::FileHandle> file, uint64_t size) : file_(std::move(file)), size_(size) {}
  base::Expected<size_t> ReadAt(uint64_t offset, std::span<uint8_t> buffer) override {
    return file_->ReadAt(offset, buffer);
  }
  uint64_t Size() const override { return size_; }

 private:
  std::unique_ptr<platform::FileHandle> file_;
  uint64_t size_;
};

// Turns an error number from the file layer or the Jet reader into the text and number shown to
// the user. Only the "could not use", "could not find file" and format texts carry the path.
RuleStoreError ErrorFor(const base::Error& error, std::string_view path) {
  std::string quoted(1, '\'');
  quoted.append(path);
  quoted += '\'';
  switch (error.number) {
    case errc::FileNotFound:
    case errc::PathNotFound:
    case errc::BadFileNameOrNumber:
    case errc::PathFileAccessError:  // a folder, device or link at the name: no database file there
      return {"Could not find file " + quoted + ".", 3024};
    case errc::PermissionDenied: return {"Could not use " + quoted + "; file already in use.", 3045};
    case jet::error::UnrecognizedFormat: return {"Unrecognized database format " + quoted + ".", 3343};
    case jet::error::TableNotFound: return {"Could not find table '" + std::string(kRuleTable) + "'.", 3078};
    case jet::error::ItemNotFound: return {"Item not found in this collection.", 3265};
    case jet::error::TypeMismatch: return {"Data type mismatch in criteria expression.", 3464};
    // Anything not listed above, failed reads included, ends up here, so a new error number needs
    // its own case to be told apart.
    default: return {"Disk or network error.", 3043};
  }
}

// Opens the database, finds the column and calls `visit` with each row's fldPort
// value until it returns false.
std::optional<RuleStoreError> ScanPortColumn(platform::Files& files, std::string_view path,
                                             const std::function<bool(const std::optional<std::string>&)>& visit) {
  auto [folderPath, name] = platform::SplitForOpening(files, path);
  auto folder = files.OpenFolder(folderPath);
  if (!folder) return ErrorFor(folder.error(), path);
  auto file = (*folder)->OpenFile(name);
  if (!file) return ErrorFor(file.error(), path);
  auto size = (*file)->Size();
  if (!size) return ErrorFor(size.error(), path);
  // The database reads through this object, so it is declared before the database and therefore
  // destroyed after it.
  FileSource source(std::move(*file), *size);

  auto database = jet::JetDatabase::Open(source);
  if (!database) return ErrorFor(database.error(), path);
  auto table = (*database)->OpenTable(kRuleTable);
  if (!table) return ErrorFor(table.error(), path);
  const jet::Column* column = jet::FindColumn(*table, kRuleColumn);
  if (column == nullptr) return ErrorFor(base::Error{jet::error::ItemNotFound, {}, {}}, path);
  // Checked before any row is read, so a column of the wrong type is an error even when the table
  // is empty.
  if (column->type != jet::column_type::Text && column->type != jet::column_type::Memo) {
    return ErrorFor(base::Error{jet::error::TypeMismatch, {}, {}}, path);
  }
  // Works because FindColumn points into table->columns: the distance from its start is the
  // column's position, and the cells of a row are read at that same position. The third column
  // gives 2.
  const size_t index = column - table->columns.data();

  // The row callback can only answer with a bool, so a value that cannot be read is carried out
  // through this variable.
  std::optional<base::Error> failure;
  auto scanned = (*database)->ForEachRow(*table, [&](const jet::RowView& row) {
    auto text = (*database)->TextOf(*column, row.cells[index]);
    if (!text) {
      failure = text.error();
      return false;
    }
    // A false from the visitor ends the walk early without counting as an error.
    return visit(*text);
  });
  if (!scanned) return ErrorFor(scanned.error(), path);
  // Checked apart from the scan's own result, because stopping the walk from the callback need not
  // make the scan itself fail.
  if (failure) return ErrorFor(*failure, path);
  return std::nullopt;
}

// Removes blanks only; tabs and line ends stay. The result is a view into the caller's text and
// must not outlive it.
std::string_view TrimSpaces(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

}  // namespace

// For a missing column this gives "Item not found in this collection.3265".
std::string RuleStoreError::BoxText() const { return description + std::to_string(number); }

std::string DefaultRuleDatabasePath(platform::Files& files, platform::System& system) {
  return platform::JoinPath(files, system.ApplicationFolder(), kRuleDatabaseName);
}

RuleLookup FindPortRule(platform::Files& files, std::string_view databasePath, std::string_view key) {
  // Only the key is trimmed. A stored value with blanks around it is compared as it is and so does
  // not match.
  const std::string_view wanted = TrimSpaces(key);
  RuleLookup lookup;
  lookup.error = ScanPortColumn(files, databasePath, [&](const std::optional<std::string>& value) {
    if (value && jet::EqualsIgnoringAsciiCase(*value, wanted)) lookup.found = true;
    // Ends the scan at the first match; later rows are not read.
    return !lookup.found;
  });
  if (lookup.error) lookup.found = false;
  return lookup;
}

PortRuleList ListPortRules(platform::Files& files, std::string_view databasePath) {
  PortRuleList list;
  list.error = ScanPortColumn(files, databasePath, [&](const std::optional<std::string>& value) {
    // NULL values are kept as empty optionals, so entry n of the list belongs to row n of the
    // scan.
    list.values.push_back(value);
    return true;
  });
  // Drops the rows gathered before the failure, so a caller never takes a partial list for a whole
  // one.
  if (list.error) list.values.clear();
  return list;
}

}  // namespace firewall
