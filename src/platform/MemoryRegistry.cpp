// An in-memory registry with Windows semantics.
#include "platform/MemoryRegistry.h"

#include <algorithm>

#include "base/Text.h"
#include "platform/CaseFold.h"

namespace platform {

using base::Error;
using base::Expected;
namespace errc = base::errc;

struct MemoryRegistry::Node {
  std::string name;
  std::map<std::string, std::shared_ptr<Node>> subkeys;                 // by folded name
  std::map<std::string, std::pair<std::string, RegistryValue>> values;  // by folded name
  bool deleted = false;
};

struct MemoryRegistry::Found {
  std::shared_ptr<Node> parent;  // none for the hive itself
  std::shared_ptr<Node> node;
  std::string display;  // "HKLM\Path" in the case the keys were made with
};

namespace {

constexpr size_t kMaxKeyName = 255;
constexpr size_t kMaxValueName = 16383;

size_t IndexOf(Hive hive) { return static_cast<size_t>(hive); }

// The key names of a path; empty names (a trailing or doubled separator) are skipped.
Expected<std::vector<std::string>> Names(std::string_view path) {
  if (!base::text::IsValidUtf8(path) || path.find('\0') != std::string_view::npos) {
    return Error::Runtime(errc::BadFileNameOrNumber);
  }
  std::vector<std::string> names;
  size_t start = 0;
  while (start <= path.size()) {
    const size_t end = std::min(path.find('\\', start), path.size());
    if (end > start) {
      if (end - start > kMaxKeyName) return Error::Runtime(errc::BadFileNameOrNumber);
      names.emplace_back(path.substr(start, end - start));
    }
    start = end + 1;
  }
  return names;
}

Expected<std::string> ValueKey(std::string_view name) {
  if (!base::text::IsValidUtf8(name) || name.size() > kMaxValueName) return Error::Runtime(errc::BadFileNameOrNumber);
  return FoldName(name);
}

std::string ValueDisplay(const std::string& key, const std::string& name) {
  return key + "\\" + (name.empty() ? std::string("(default)") : name);
}

}  // namespace

class MemoryRegistry::Key final : public RegistryKey {
 public:
  Key(MemoryRegistry& owner, std::shared_ptr<Node> node, std::string display, bool writable)
      : owner_(owner), node_(std::move(node)), display_(std::move(display)), writable_(writable) {}

  Expected<RegistryValue> QueryValue(std::string_view name) override {
    if (node_->deleted) return Error::Runtime(errc::PathFileAccessError);
    auto key = ValueKey(name);
    if (!key) return key.error();
    const auto found = node_->values.find(*key);
    if (found == node_->values.end()) return Error::Runtime(errc::FileNotFound);
    return found->second.second;
  }

  Expected<void> SetValue(std::string_view name, const RegistryValue& value) override {
    if (node_->deleted) return Error::Runtime(errc::PathFileAccessError);
    if (!writable_) return Error::Runtime(errc::PermissionDenied);
    auto key = ValueKey(name);
    if (!key) return key.error();
    auto& slot = node_->values[*key];
    // A value replaced keeps the case it was first made with, as Windows keeps it.
    if (slot.first.empty()) slot.first = std::string(name);
    slot.second = value;
    owner_.journal_.push_back("set " + ValueDisplay(display_, slot.first));
    return {};
  }

  Expected<void> DeleteValue(std::string_view name) override {
    if (node_->deleted) return Error::Runtime(errc::PathFileAccessError);
    if (!writable_) return Error::Runtime(errc::PermissionDenied);
    auto key = ValueKey(name);
    if (!key) return key.error();
    const auto found = node_->values.find(*key);
    if (found == node_->values.end()) return Error::Runtime(errc::FileNotFound);
    owner_.journal_.push_back("delete value " + ValueDisplay(display_, found->second.first));
    node_->values.erase(found);
    return {};
  }

 private:
  MemoryRegistry& owner_;
  std::shared_ptr<Node> node_;
  std::string display_;
  bool writable_;
};

MemoryRegistry::MemoryRegistry(bool holdsSystemSettings) : holdsSystemSettings_(holdsSystemSettings) {
  for (auto& hive : hives_) hive = std::make_shared<Node>();
}

MemoryRegistry::~MemoryRegistry() = default;

Expected<MemoryRegistry::Found> MemoryRegistry::Find(Hive hive, std::string_view path, bool create) {
  auto names = Names(path);
  if (!names) return names.error();
  Found found{nullptr, hives_[IndexOf(hive)], std::string(HiveAbbreviation(hive))};
  for (const std::string& name : *names) {
    const std::string folded = FoldName(name);
    auto next = found.node->subkeys.find(folded);
    if (next == found.node->subkeys.end()) {
      if (!create) return Error::Runtime(errc::FileNotFound);
      if (denied_[IndexOf(hive)]) return Error::Runtime(errc::PermissionDenied);
      auto made = std::make_shared<Node>();
      made->name = name;
      next = found.node->subkeys.emplace(folded, std::move(made)).first;
      journal_.push_back("create " + found.display + "\\" + name);
    }
    found.parent = found.node;
    found.node = next->second;
    found.display += "\\" + next->second->name;
  }
  return found;
}

Expected<std::unique_ptr<RegistryKey>> MemoryRegistry::OpenKey(Hive hive, std::string_view path, KeyAccess access) {
  auto found = Find(hive, path, false);
  if (!found) return found.error();
  const bool writable = access == KeyAccess::ReadWrite;
  if (writable && denied_[IndexOf(hive)]) return Error::Runtime(errc::PermissionDenied);
  return std::unique_ptr<RegistryKey>(std::make_unique<Key>(*this, found->node, found->display, writable));
}

Expected<std::unique_ptr<RegistryKey>> MemoryRegistry::CreateKey(Hive hive, std::string_view path) {
  // Asking for write access to an existing key is refused just as making a new one.
  if (denied_[IndexOf(hive)]) {
    auto names = Names(path);
    if (!names) return names.error();
    return Error::Runtime(errc::PermissionDenied);
  }
  auto found = Find(hive, path, true);
  if (!found) return found.error();
  return std::unique_ptr<RegistryKey>(std::make_unique<Key>(*this, found->node, found->display, true));
}

Expected<void> MemoryRegistry::DeleteKey(Hive hive, std::string_view path) {
  auto found = Find(hive, path, false);
  if (!found) return found.error();
  if (!found->parent) return Error::Runtime(errc::PathFileAccessError);
  if (denied_[IndexOf(hive)]) return Error::Runtime(errc::PermissionDenied);
  if (!found->node->subkeys.empty()) return Error::Runtime(errc::PathFileAccessError);
  found->node->deleted = true;
  found->parent->subkeys.erase(FoldName(found->node->name));
  journal_.push_back("delete key " + found->display);
  return {};
}

void MemoryRegistry::DenyChanges(Hive hive, bool deny) { denied_[IndexOf(hive)] = deny; }

bool MemoryRegistry::KeyExists(Hive hive, std::string_view path) { return Find(hive, path, false).ok(); }

std::map<std::string, RegistryValue> MemoryRegistry::Snapshot() const {
  std::map<std::string, RegistryValue> out;
  struct Walk {
    static void Add(const Node& node, const std::string& display, std::map<std::string, RegistryValue>& out) {
      if (node.values.empty()) out[display + "\\"] = RegistryValue{};
      for (const auto& [folded, named] : node.values) out[ValueDisplay(display, named.first)] = named.second;
      for (const auto& [folded, child] : node.subkeys) Add(*child, display + "\\" + child->name, out);
    }
  };
  for (Hive hive : {Hive::ClassesRoot, Hive::CurrentUser, Hive::LocalMachine, Hive::Users}) {
    const Node& root = *hives_[IndexOf(hive)];
    for (const auto& [folded, named] : root.values) {
      out[ValueDisplay(std::string(HiveAbbreviation(hive)), named.first)] = named.second;
    }
    for (const auto& [folded, child] : root.subkeys) {
      Walk::Add(*child, std::string(HiveAbbreviation(hive)) + "\\" + child->name, out);
    }
  }
  return out;
}

}  // namespace platform
