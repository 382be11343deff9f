// An in-memory file system with Windows semantics: drives, case-insensitive names,
// attributes, links and locks that tests script.
#include "platform/fake/FakeFiles.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstring>
#include <functional>
#include <set>

#include "base/Text.h"
#include "platform/CaseFold.h"

namespace platform::fake {

using base::Error;
using base::Expected;
namespace errc = base::errc;

namespace {

// Every entry ever made has its own number: a stamp never names a later file, even one
// that takes the memory of a removed one.
uint64_t NextSerial() {
  // The counter is one static shared by all FakeFiles objects, so entries of two separate fakes
  // never share a number. Being atomic, it hands out distinct numbers to several threads too.
  static std::atomic<uint64_t> next{1};
  return next++;
}

}  // namespace

// A folder owns its entries through shared pointers and an entry points back weakly, so the tree
// has no ownership cycle. An open handle shares the node as well: a node taken out of the tree
// lives on until its last handle closes. Attach needs each folder to be held by a shared_ptr,
// since it asks for weak_from_this.
struct FakeFiles::Node : std::enable_shared_from_this<FakeFiles::Node> {
  enum class Kind { File, Folder, Link };
  uint64_t serial = NextSerial();
  /// Appends to the content in place, which a stamp's times stand for.
  uint64_t writes = 0;
  Kind kind = Kind::File;
  std::string name;
  // The directory, reparse point and normal bits are not stored; AttributesOf derives them from
  // the kind when asked.
  uint32_t attributes = 0;  ///< only ReadOnly, Hidden, System and Archive are kept
  std::vector<uint8_t> data;
  std::string target;  ///< a link's target path
  // Stronger than heldOpen: a locked file cannot be opened or read either. Handles opened before
  // the lock was set still read.
  bool locked = false;
  /// Held open by another program that shares reading only: readable, never changed.
  bool heldOpen = false;
  /// Made by another account (SetOtherOwner); a file written anew is ours again.
  bool otherOwner = false;
  std::map<std::string, std::shared_ptr<Node>> children;  ///< by FoldName of the name
  /// The folder holding this entry; none for a drive's root and a removed entry.
  std::weak_ptr<Node> parent;

  bool IsFile() const { return kind == Kind::File; }
  bool IsFolder() const { return kind == Kind::Folder; }
  bool IsLink() const { return kind == Kind::Link; }
};

// The root is a folder with no name and no parent. A removed folder has no parent either, so code
// that must tell the two apart asks IsDriveRoot.
struct FakeFiles::Drive {
  std::shared_ptr<Node> root = [] {
    auto folder = std::make_shared<Node>();
    folder->kind = Node::Kind::Folder;
    return folder;
  }();
  // Without a value the drive is unlimited. Only file content counts against it; names, folders
  // and links take no room.
  std::optional<uint64_t> capacity;
};

// What Find learned about a path. For a drive's root, parent is null and node is set; for an
// existing entry both are set; for a free name in an existing folder, parent is set and node is
// null. The pointers own nothing, so a Detach can leave node dangling.
struct FakeFiles::Lookup {
  char drive = 'C';
  Node* parent = nullptr;  ///< null for a drive's root
  Node* node = nullptr;    ///< null when nothing exists at the path
  std::string name;        ///< the last name as written in the path
  std::string key;         ///< its FoldName
};

namespace {

using Node = FakeFiles::Node;

// SetAttributes drops bits outside this mask, so a caller cannot turn a file into a folder or a
// link by its attributes.
constexpr uint32_t kSettable = attr::ReadOnly | attr::Hidden | attr::System | attr::Archive;
// Windows gives up on a chain of links this long.
constexpr int kMaxLinkDepth = 31;

Error Runtime(int number) { return Error::Runtime(number); }

// Names are already cleaned by Parse: none is empty, "." or "..", and none holds a separator or a
// forbidden character.
struct ParsedPath {
  char drive;
  std::vector<std::string> names;
};

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// The control character test has to come first: strchr also matches the terminating zero of its
// list. The cast keeps the bytes of multibyte UTF-8 characters, 0x80 and above, from counting as
// negative and so as control characters. Separators are not refused here, because Parse has split
// on them already and Child checks them through IsEntryName.
bool IsValidName(std::string_view name) {
  return std::none_of(name.begin(), name.end(), [](char c) {
    return static_cast<unsigned char>(c) < 0x20 || std::strchr("<>:\"|?*", c) != nullptr;
  });
}

// Turns a full path into an upper-case drive letter and clean names, without looking at the tree.
// For "c:/a/./b/../d/" the drive becomes C, "a" is kept, "." is skipped, "b" is added and taken
// away again by "..", "d" is kept and the trailing slash yields an empty name that is skipped: the
// names are a and d.
Expected<ParsedPath> Parse(std::string_view path) {
  if (path.empty() || path.find('\0') != std::string_view::npos || !base::text::IsValidUtf8(path)) {
    return Runtime(errc::BadFileNameOrNumber);
  }
  // The cast is needed because isalpha and toupper are undefined for negative values. Letters of
  // 0x80 and above are refused separately, since a locale may call them alphabetic.
  const auto letter = static_cast<unsigned char>(path[0]);
  if (path.size() < 2 || !std::isalpha(letter) || letter >= 0x80 || path[1] != ':' ||
      (path.size() > 2 && !IsSeparator(path[2]))) {
    // Relative and drive-relative paths: the fake has no current folder.
    return Runtime(errc::PathNotFound);
  }
  ParsedPath out{static_cast<char>(std::toupper(letter)), {}};
  size_t i = 2;
  while (i < path.size()) {
    while (i < path.size() && IsSeparator(path[i])) ++i;
    size_t end = i;
    while (end < path.size() && !IsSeparator(path[end])) ++end;
    const std::string_view name = path.substr(i, end - i);
    i = end;
    if (name.empty() || name == ".") continue;
    // Parent steps are resolved in the text, before links are followed, so "link\.." is the folder
    // that holds the link and not the parent of its target. At the root the step is ignored.
    if (name == "..") {
      if (!out.names.empty()) out.names.pop_back();
      continue;
    }
    if (!IsValidName(name)) return Runtime(errc::BadFileNameOrNumber);
    out.names.emplace_back(name);
  }
  return out;
}

// Writes the first `count` names back as a path; the count must not exceed the number of names.
// With names a, b, c, a count of 2 gives "C:\a\b" and a count of 0 gives the root, "C:\".
std::string Format(char drive, const std::vector<std::string>& names, size_t count) {
  std::string out{drive, ':', '\\'};
  for (size_t i = 0; i < count; ++i) {
    if (i > 0) out += '\\';
    out += names[i];
  }
  return out;
}

// Normal stands for a file with no other attribute and is never combined with one. Folders and
// links do not need it, as their kind already sets a bit.
uint32_t AttributesOf(const Node& node) {
  switch (node.kind) {
    case Node::Kind::Folder: return node.attributes | attr::Directory;
    case Node::Kind::Link: return node.attributes | attr::ReparsePoint;
    case Node::Kind::File: break;
  }
  return node.attributes == 0 ? attr::Normal : node.attributes;
}

// Locked, or held open by a program that lets it be read but not changed.
bool IsHeld(const Node& node) { return node.locked || node.heldOpen; }

// Searches the whole subtree, because renaming a folder moves everything below it. A link counts
// by its own marks; its target is not visited.
bool HoldsLock(const Node& node) {
  if (IsHeld(node)) return true;
  return std::any_of(node.children.begin(), node.children.end(),
                     [](const auto& child) { return HoldsLock(*child.second); });
}

// Compares nodes by address, and a folder counts as containing itself. Rename relies on that to
// refuse a move directly into the moved folder.
bool Contains(const Node& folder, const Node* wanted) {
  if (&folder == wanted) return true;
  return std::any_of(folder.children.begin(), folder.children.end(),
                     [&](const auto& child) { return Contains(*child.second, wanted); });
}

// Recounted from the tree at each call, so no running total has to be kept right by the code that
// writes or removes. A link adds nothing for its target.
uint64_t ContentBytes(const Node& node) {
  uint64_t total = node.data.size();
  for (const auto& [key, child] : node.children) total += ContentBytes(*child);
  return total;
}

// The node is wholly new: it has a fresh serial, no writes, no locks and our ownership. Replacing
// a file through it therefore changes the identity that handles report.
std::shared_ptr<Node> NewFile(std::string name, std::vector<uint8_t> data) {
  auto node = std::make_shared<Node>();
  node->kind = Node::Kind::File;
  node->name = std::move(name);
  node->attributes = attr::Archive;
  node->data = std::move(data);
  return node;
}

std::shared_ptr<Node> NewFolder(std::string name) {
  auto node = std::make_shared<Node>();
  node->kind = Node::Kind::Folder;
  node->name = std::move(name);
  return node;
}

// Puts `child` into `folder` under `key`; gives the child.
Node* Attach(Node& folder, const std::string& key, std::shared_ptr<Node> child) {
  // If the folder were not owned by a shared_ptr, this would be an empty pointer and the child
  // would look removed.
  child->parent = folder.weak_from_this();
  // The address is taken before the move below empties the pointer.
  Node* added = child.get();
  // An entry already under the key would be dropped with its parent pointer still set, so callers
  // that replace one call Detach first.
  folder.children[key] = std::move(child);
  return added;
}

// Takes the entry `key` out of `folder` (none when there is none); a handle that still
// holds it finds no parent any more.
std::shared_ptr<Node> Detach(Node& folder, const std::string& key) {
  const auto found = folder.children.find(key);
  if (found == folder.children.end()) return nullptr;
  // Moved out before the erase, which destroys the map's slot and could otherwise free the node.
  std::shared_ptr<Node> child = std::move(found->second);
  folder.children.erase(found);
  child->parent.reset();
  return child;
}

// Bound to the node, not to a path: after a rename, removal or replacement it still reads the file
// it was opened on, and it sees bytes appended in place. Locks are checked when it is opened, not
// at each read. It refers to the FakeFiles object, which must outlive it.
class FakeFileHandle final : public FileHandle {
 public:
  FakeFileHandle(FakeFiles& files, std::shared_ptr<Node> node) : files_(files), node_(std::move(node)) {}
  Expected<size_t> ReadAt(uint64_t offset, std::span<uint8_t> buffer) override {
    const auto& data = node_->data;
    // Reading at or past the end gives zero bytes and no error. It also makes the subtraction and
    // the narrowing casts below valid.
    if (offset >= data.size()) return size_t{0};
    // With 10 bytes of data, offset 7 and a buffer of 8, min(8, 10 - 7) copies 3 bytes.
    const size_t count = std::min<size_t>(buffer.size(), data.size() - static_cast<size_t>(offset));
    std::copy_n(data.begin() + static_cast<std::ptrdiff_t>(offset), count, buffer.begin());
    return count;
  }
  Expected<uint64_t> Size() override { return static_cast<uint64_t>(node_->data.size()); }
  bool OwnedByUsOrAdministrators() override { return !node_->otherOwner; }
  // The entry's own number, which no later entry is given.
  FileIdentity Identity() const override { return {0, node_->serial}; }
  // The times are the count of writes in place: no clock, and never recent.
  std::optional<FileStamp> Stamp() override {
    const auto writes = static_cast<int64_t>(node_->writes);
    return FileStamp{Identity(), static_cast<uint64_t>(node_->data.size()), writes, writes};
  }
  Expected<std::unique_ptr<VersionResource>> ReadVersionResource() override {
    // Counted before the attempt, so a file without a readable resource counts too.
    ++files_.versionReads;
    return FileHandle::ReadVersionResource();
  }
  // Lets a folder handle verify that a file handle belongs to the entry it is about to remove or
  // rename.
  const Node* node() const { return node_.get(); }

 private:
  FakeFiles& files_;
  std::shared_ptr<Node> node_;
};

// Works on one folder node and takes single names, never paths, so a rename of the folder or of
// one above it does not redirect an open handle. Child does the lookups for the named operations.
// Links are mostly refused here; ReadAt and FileSize follow them.
class FakeFolderHandle final : public FolderHandle {
 public:
  FakeFolderHandle(FakeFiles& files, char drive, std::shared_ptr<Node> node)
      : files_(files), drive_(drive), node_(std::move(node)) {}

  // For a handle reached from another one. The drive carries over because a folder's parent and
  // its children lie on the same drive: links are not followed on this way, and Rename refuses to
  // move between drives.
  FakeFolderHandle(const FakeFolderHandle& from, std::shared_ptr<Node> node)
      : files_(from.files_), drive_(from.drive_), node_(std::move(node)) {}

  // Entries come in the order of their folded names, not of their creation. A link is listed as
  // itself, with size 0.
  Expected<std::vector<DirectoryEntry>> ListKinds() override {
    std::vector<DirectoryEntry> entries;
    entries.reserve(node_->children.size());
    for (const auto& [key, child] : node_->children) {
      entries.push_back(DirectoryEntry{child->name, AttributesOf(*child), child->IsFile() ? child->data.size() : 0});
    }
    return entries;
  }

  Expected<std::unique_ptr<FolderHandle>> OpenFolder(std::string_view name) override {
    auto child = Child(name);
    // A missing name is a missing file to Child but a missing path to someone opening a folder;
    // other errors pass unchanged.
    if (!child) return child.error().number == errc::FileNotFound ? Runtime(errc::PathNotFound) : child.error();
    // A link is refused with its own error even when it leads to a folder, so a walk by handles
    // cannot leave the tree it started in.
    if ((*child)->IsLink()) return Runtime(errc::PathFileAccessError);
    if (!(*child)->IsFolder()) return Runtime(errc::PathNotFound);
    if ((*child)->locked) return Runtime(errc::PermissionDenied);
    return std::unique_ptr<FolderHandle>(std::make_unique<FakeFolderHandle>(*this, *child));
  }

  Expected<std::unique_ptr<FolderHandle>> OpenParent() override {
    // Both a drive's root and a removed folder end here, as neither has a parent.
    auto parent = node_->parent.lock();
    if (!parent) return Runtime(errc::PathNotFound);
    return std::unique_ptr<FolderHandle>(std::make_unique<FakeFolderHandle>(*this, std::move(parent)));
  }

  FileIdentity Identity() const override {
    // Two handles on the same folder agree, since both give the drive and the node's address. Each
    // handle keeps its node alive, so no other folder can take that address while it is open.
    return {static_cast<uint64_t>(drive_), static_cast<uint64_t>(reinterpret_cast<uintptr_t>(node_.get()))};
  }

  Expected<std::unique_ptr<FileHandle>> OpenFile(std::string_view name) override {
    auto child = Child(name);
    if (!child) return child.error();
    if (!(*child)->IsFile()) return Runtime(errc::PathFileAccessError);
    if ((*child)->locked) return Runtime(errc::PermissionDenied);
    return std::unique_ptr<FileHandle>(std::make_unique<FakeFileHandle>(files_, *child));
  }

  Expected<size_t> ReadAt(std::string_view name, uint64_t offset, std::span<uint8_t> buffer) override {
    auto child = Child(name);
    if (!child) return child.error();
    // The target is a full path, so it goes back through the path lookup, which follows further
    // links and checks the lock of the file at the end.
    if ((*child)->IsLink()) return files_.ReadAt((*child)->target, offset, buffer);
    if (!(*child)->IsFile()) return Runtime(errc::PathFileAccessError);
    if ((*child)->locked) return Runtime(errc::PermissionDenied);
    // A temporary handle lends its bounds handling.
    return FakeFileHandle(files_, *child).ReadAt(offset, buffer);
  }

  std::optional<uint64_t> FileSize(std::string_view name) override {
    auto child = Child(name);
    if (!child) return std::nullopt;
    if ((*child)->IsLink()) return files_.FileSize((*child)->target);
    if (!(*child)->IsFile()) return std::nullopt;
    return (*child)->data.size();
  }

  Expected<void> RemoveFile(std::string_view name, FileHandle& file) override {
    auto child = Child(name);
    if (!child) return child.error();
    const auto* opened = dynamic_cast<const FakeFileHandle*>(&file);
    // The handle must be open on the very node now found under the name. If the file was replaced
    // after the handle was opened, the nodes differ and nothing is removed.
    if (opened == nullptr || opened->node() != child->get()) return Runtime(errc::PathFileAccessError);
    if (IsHeld(**child)) return Runtime(errc::PermissionDenied);
    // Keys are the FoldName of the stored name, so the entry's own name leads back to its slot.
    // The local `child` keeps the node alive through this.
    Detach(*node_, FoldName((*child)->name));
    return {};
  }

  // An existing folder is a success and is simply opened, so repeating the call is harmless. A
  // link or a file of that name is an error.
  Expected<std::unique_ptr<FolderHandle>> CreateFolder(std::string_view name) override {
    auto child = Child(name);
    if (!child && child.error().number != errc::FileNotFound) return child.error();
    if (!child) {
      // No parent and not a drive's root means this folder was removed while the handle stayed
      // open; an entry added now would be unreachable by path.
      if (!node_->parent.lock() && !files_.IsDriveRoot(node_.get())) return Runtime(errc::PathNotFound);
      Attach(*node_, FoldName(name), NewFolder(std::string(name)));
      return OpenFolder(name);
    }
    if ((*child)->IsLink()) return Runtime(errc::PathFileAccessError);
    if (!(*child)->IsFolder()) return Runtime(errc::FileAlreadyExists);
    return OpenFolder(name);
  }

  Expected<std::unique_ptr<FileHandle>> CreateNewFile(std::string_view name,
                                                      std::span<const uint8_t> content) override {
    auto child = Child(name);
    if (child) return Runtime(errc::FileAlreadyExists);
    // FileNotFound is the good case here, a valid and free name. Other errors mean the name itself
    // is unusable.
    if (child.error().number != errc::FileNotFound) return child.error();
    // A folder that was removed takes no new entries.
    if (!node_->parent.lock() && !files_.IsDriveRoot(node_.get())) return Runtime(errc::PathNotFound);
    if (auto space = files_.CheckRoom(drive_, content.size()); !space) return space.error();
    auto file = NewFile(std::string(name), std::vector<uint8_t>(content.begin(), content.end()));
    // Passes a copy of the pointer, so the tree and the handle returned below share one node.
    Attach(*node_, FoldName(name), file);
    return std::unique_ptr<FileHandle>(std::make_unique<FakeFileHandle>(files_, std::move(file)));
  }

  // Renames within this folder, and never over another entry. The node itself is kept, so the
  // file's identity and its open handles stay valid.
  Expected<void> RenameFile(std::string_view from, std::string_view to, FileHandle& file) override {
    auto source = Child(from);
    if (!source) return source.error();
    const auto* opened = dynamic_cast<const FakeFileHandle*>(&file);
    if (opened == nullptr || opened->node() != source->get()) return Runtime(errc::PathFileAccessError);
    auto target = Child(to);
    if (!target && target.error().number != errc::FileNotFound) return target.error();
    // A change of case only is a rename of the entry onto itself, which Windows allows.
    if (target && target->get() != source->get()) return Runtime(errc::FileAlreadyExists);
    if (IsHeld(**source)) return Runtime(errc::PermissionDenied);
    // Taken out under the old key before the name changes, because the key is worked out from that
    // name. For "A.txt" to "a.TXT" both keys are equal, and attaching first would let the removal
    // take the new entry away.
    auto moving = Detach(*node_, FoldName((*source)->name));
    moving->name = std::string(to);
    Attach(*node_, FoldName(to), std::move(moving));
    return {};
  }

  Expected<std::string> CurrentPath() override {
    std::vector<std::string> names;
    const Node* at = node_.get();
    // Climbs to the top, collecting names from the innermost outwards; the root adds none. For the
    // folder a\b on C the names are b, a, and reading them backwards gives "C:\a\b".
    for (std::shared_ptr<Node> up; (up = at->parent.lock()) != nullptr; at = up.get()) names.push_back(at->name);
    // If the climb ends anywhere but at a drive's root, this folder or one above it was removed
    // and has no path.
    if (!files_.IsDriveRoot(at)) return Runtime(errc::PathNotFound);
    std::string path{drive_, ':', '\\'};
    for (auto name = names.rbegin(); name != names.rend(); ++name) {
      if (name != names.rbegin()) path += '\\';
      path += *name;
    }
    return path;
  }

 private:
  // Gives FileNotFound only for a valid name that is free; the creating and renaming methods
  // depend on telling that from BadFileNameOrNumber. The result shares ownership, so it outlives a
  // Detach of the entry.
  Expected<std::shared_ptr<Node>> Child(std::string_view name) const {
    if (!IsEntryName(name, '\\') || !IsValidName(name) || !base::text::IsValidUtf8(name)) {
      return Runtime(errc::BadFileNameOrNumber);
    }
    const auto found = node_->children.find(FoldName(name));
    if (found == node_->children.end()) return Runtime(errc::FileNotFound);
    return found->second;
  }

  FakeFiles& files_;
  char drive_;
  std::shared_ptr<Node> node_;
};

}  // namespace

Expected<std::unique_ptr<FolderHandle>> FakeFiles::OpenFolder(std::string_view path) {
  auto found = Find(path, Follow::Final);
  // A malformed path keeps its own error. Other failures, a chain of links that is too long among
  // them, are reported as a missing path.
  if (!found) return found.error().number == errc::BadFileNameOrNumber ? found.error() : Runtime(errc::PathNotFound);
  if (found->node == nullptr || !found->node->IsFolder()) return Runtime(errc::PathNotFound);
  if (found->node->locked) return Runtime(errc::PermissionDenied);
  // The handle takes the drive where the lookup ended, which differs from the one in the path when
  // a link leads to another drive. Sharing the node keeps the folder alive for the handle.
  return std::unique_ptr<FolderHandle>(
      std::make_unique<FakeFolderHandle>(*this, found->drive, found->node->shared_from_this()));
}

FakeFiles::FakeFiles() { AddDrive('C'); }
// Defined here because Drive is a complete type only in this file, and destroying the owned drives
// needs that.
FakeFiles::~FakeFiles() = default;

// The lookup behind the path methods. A missing last name is not an error: node stays null and
// parent, name and key tell where it could be created. A missing folder on the way is
// PathNotFound. `follow` decides about the last name only; links before it are always followed.
Expected<FakeFiles::Lookup> FakeFiles::Find(std::string_view path, Follow follow, int depth) {
  // Each followed link goes one level deeper, so links that point at each other end in an error
  // and not in endless recursion.
  if (depth > kMaxLinkDepth) return Runtime(errc::PathFileAccessError);
  auto parsed = Parse(path);
  if (!parsed) return parsed.error();
  const auto drive = drives_.find(parsed->drive);
  if (drive == drives_.end()) return Runtime(errc::PathNotFound);
  Lookup out;
  out.drive = parsed->drive;
  const auto& names = parsed->names;
  if (names.empty()) {
    out.node = drive->second->root.get();
    return out;
  }
  Node* folder = drive->second->root.get();
  // Walks all names but the last. Writing i + 1 on the left avoids the wrap of size() - 1, should
  // the list ever be empty.
  for (size_t i = 0; i + 1 < names.size(); ++i) {
    const auto child = folder->children.find(FoldName(names[i]));
    if (child == folder->children.end()) return Runtime(errc::PathNotFound);
    Node* next = child->second.get();
    if (next->IsLink()) {
      auto resolved = Find(next->target, Follow::Final, depth + 1);
      // Too deep a chain keeps its own error; a broken link on the way is just a missing folder.
      if (!resolved)
        return resolved.error().number == errc::PathFileAccessError ? resolved.error() : Runtime(errc::PathNotFound);
      next = resolved->node;
      // The drive has to follow the link, or space would be charged to the wrong one. If C:\link
      // leads to D:\data, then C:\link\x.txt gives drive D and data as the parent.
      out.drive = resolved->drive;
    }
    // The null case is a link whose target's last name does not exist.
    if (next == nullptr || !next->IsFolder()) return Runtime(errc::PathNotFound);
    folder = next;
  }
  out.parent = folder;
  out.name = names.back();
  out.key = FoldName(out.name);
  const auto found = folder->children.find(out.key);
  out.node = found == folder->children.end() ? nullptr : found->second.get();
  if (out.node != nullptr && out.node->IsLink() && follow == Follow::Final) {
    // The result describes the target entirely, with its own parent, name and key, so a caller
    // that writes or creates acts there and not beside the link.
    return Find(out.node->target, Follow::Final, depth + 1);
  }
  return out;
}

// Shared by the reads by path. Only `locked` stops them; a file marked heldOpen stays readable.
Expected<FakeFiles::Node*> FakeFiles::FindFileForRead(std::string_view path) {
  auto found = Find(path, Follow::Final);
  if (!found) return found.error();
  if (found->node == nullptr) return Runtime(errc::FileNotFound);
  if (!found->node->IsFile()) return Runtime(errc::PathFileAccessError);
  if (found->node->locked) return Runtime(errc::PermissionDenied);
  return found->node;
}

bool FakeFiles::IsDriveRoot(const Node* node) const {
  return std::any_of(drives_.begin(), drives_.end(),
                     [node](const auto& drive) { return drive.second->root.get() == node; });
}

Expected<void> FakeFiles::CheckRoom(char drive, uint64_t adding) const { return CheckSpace(drive, adding, 0); }

Expected<void> FakeFiles::CheckSpace(char drive, uint64_t adding, uint64_t freeing) const {
  // Throws for an unknown drive, so callers pass a letter that came from Find or from a handle.
  const auto& d = *drives_.at(drive);
  if (!d.capacity) return {};
  const uint64_t used = ContentBytes(*d.root);
  // Capped so that freeing more than is used gives zero and does not wrap around.
  const uint64_t after = used - std::min(used, freeing);
  // Subtracts instead of adding, so a huge `adding` cannot overflow; the first test keeps the
  // subtraction from wrapping. With capacity 100 and 70 used, adding 30 compares 70 > 70 and fits,
  // while adding 40 compares 70 > 60 and gives DiskFull.
  if (adding > *d.capacity || after > *d.capacity - adding) return Runtime(errc::DiskFull);
  return {};
}

// Looks the path up at each call, so after a replacement it reads the new file, where an open
// handle would still read the old one.
Expected<size_t> FakeFiles::ReadAt(std::string_view path, uint64_t offset, std::span<uint8_t> buffer) {
  auto file = FindFileForRead(path);
  if (!file) return file.error();
  const auto& data = (*file)->data;
  if (offset >= data.size()) return size_t{0};
  const size_t count = std::min<size_t>(buffer.size(), data.size() - static_cast<size_t>(offset));
  std::copy_n(data.begin() + static_cast<std::ptrdiff_t>(offset), count, buffer.begin());
  return count;
}

Expected<std::vector<uint8_t>> FakeFiles::ReadAll(std::string_view path) {
  auto file = FindFileForRead(path);
  if (!file) return file.error();
  return (*file)->data;
}

// Puts a new node in the old one's place. Handles open on the old file keep its content, and
// handles opened later report another identity.
Expected<void> FakeFiles::WriteAllAtomic(std::string_view path, std::span<const uint8_t> content) {
  // The first lookup stops at a link so that a link leading nowhere can be refused; following at
  // once would look like an ordinary new file.
  auto found = Find(path, Follow::NotFinal);
  if (!found) return found.error();
  if (found->node != nullptr && found->node->IsLink()) {
    // The file the link names is replaced; a link that leads nowhere chooses nothing.
    found = Find(path, Follow::Final);
    if (!found) return found.error();
    if (found->node == nullptr) return Runtime(errc::PathFileAccessError);
  }
  // No parent means the path is a drive's root, which cannot be written as a file.
  if (found->parent == nullptr) return Runtime(errc::PathFileAccessError);
  Node* old = found->node;
  if (old != nullptr) {
    if (old->IsFolder()) return Runtime(errc::PathFileAccessError);
    if (IsHeld(*old) || (old->attributes & attr::ReadOnly) != 0) return Runtime(errc::PermissionDenied);
  }
  // The temporary copy needs room while the old content still exists.
  if (auto space = CheckSpace(found->drive, content.size(), 0); !space) return space;
  // The name is taken as written in the path, so writing "a.txt" over "A.TXT" also changes the
  // case shown in listings.
  auto file = NewFile(found->name, std::vector<uint8_t>(content.begin(), content.end()));
  // Like the native replace, the new content keeps the old file's attributes.
  if (old != nullptr && old->IsFile()) file->attributes = old->attributes;
  // From here on `old` may be freed, which is why its attributes are copied before.
  Detach(*found->parent, found->key);
  Attach(*found->parent, found->key, std::move(file));
  return {};
}

// Changes the node in place, unlike WriteAllAtomic: identity stays, and open handles see the
// longer content.
Expected<void> FakeFiles::Append(std::string_view path, std::span<const uint8_t> content) {
  auto found = Find(path, Follow::Final);
  if (!found) return found.error();
  if (found->parent == nullptr) return Runtime(errc::PathFileAccessError);
  Node* node = found->node;
  if (node != nullptr) {
    if (!node->IsFile()) return Runtime(errc::PathFileAccessError);
    if (IsHeld(*node) || (node->attributes & attr::ReadOnly) != 0) return Runtime(errc::PermissionDenied);
  }
  if (auto space = CheckSpace(found->drive, content.size(), 0); !space) return space;
  // The lookup followed links, so appending through a link whose target is missing creates the
  // file at the target.
  if (node == nullptr) {
    node = Attach(*found->parent, found->key, NewFile(found->name, {}));
  }
  node->data.insert(node->data.end(), content.begin(), content.end());
  // Counted even for empty content, so the stamp changes although the size does not.
  ++node->writes;
  return {};
}

// Looks at the entry itself: a link exists even when its target does not, while IsDirectory asks
// about the target.
bool FakeFiles::Exists(std::string_view path) {
  auto found = Find(path, Follow::NotFinal);
  return found && found->node != nullptr;
}

bool FakeFiles::IsDirectory(std::string_view path) {
  auto found = Find(path, Follow::Final);
  return found && found->node != nullptr && found->node->IsFolder();
}

std::optional<uint32_t> FakeFiles::GetAttributes(std::string_view path) {
  auto found = Find(path, Follow::NotFinal);
  if (!found || found->node == nullptr) return std::nullopt;
  return AttributesOf(*found->node);
}

Expected<void> FakeFiles::SetAttributes(std::string_view path, uint32_t attributes) {
  auto found = Find(path, Follow::NotFinal);
  if (!found) return found.error();
  if (found->node == nullptr) return Runtime(errc::FileNotFound);
  // Replaces the whole set and adds nothing to the old one; passing none of the four kept bits
  // clears them all.
  found->node->attributes = attributes & kSettable;
  return {};
}

std::optional<uint64_t> FakeFiles::FileSize(std::string_view path) {
  auto found = Find(path, Follow::Final);
  if (!found || found->node == nullptr || !found->node->IsFile()) return std::nullopt;
  return found->node->data.size();
}

Expected<void> FakeFiles::Delete(std::string_view path) {
  auto found = Find(path, Follow::NotFinal);
  if (!found) return found.error();
  if (found->node == nullptr) return Runtime(errc::FileNotFound);
  // Folders pass this test so that ForceDelete can refuse them with its own error, whatever their
  // attributes.
  if ((found->node->attributes & attr::ReadOnly) != 0 && !found->node->IsFolder()) {
    return Runtime(errc::PermissionDenied);
  }
  return ForceDelete(path);
}

// Ignores ReadOnly but still respects locks. For a link it removes the link and leaves the target
// alone.
Expected<void> FakeFiles::ForceDelete(std::string_view path) {
  auto found = Find(path, Follow::NotFinal);
  if (!found) return found.error();
  Node* node = found->node;
  if (node == nullptr) return Runtime(errc::FileNotFound);
  // This also catches a drive's root, whose parent is null, before the parent is used below.
  if (node->IsFolder()) return Runtime(errc::PathFileAccessError);
  if (IsHeld(*node)) return Runtime(errc::PermissionDenied);
  Detach(*found->parent, found->key);
  return {};
}

// Moves the node with everything below it, and never replaces another entry. Links are moved as
// themselves. All checks come before the Detach, so a refused rename leaves the tree untouched.
Expected<void> FakeFiles::Rename(std::string_view from, std::string_view to) {
  auto source = Find(from, Follow::NotFinal);
  if (!source) return source.error();
  if (source->node == nullptr) return Runtime(errc::FileNotFound);
  if (source->parent == nullptr) return Runtime(errc::PathFileAccessError);
  auto target = Find(to, Follow::NotFinal);
  if (!target) return target.error();
  if (target->parent == nullptr) return Runtime(errc::FileAlreadyExists);
  // A change of case only is a rename of the entry onto itself, which Windows allows.
  if (target->node != nullptr && target->node != source->node) return Runtime(errc::FileAlreadyExists);
  if (HoldsLock(*source->node)) return Runtime(errc::PermissionDenied);
  if (source->drive != target->drive) return Runtime(errc::PathFileAccessError);
  // Moving a folder into itself would cut it off from the drive and leave it owning itself. For
  // C:\a to C:\a\b\c the new parent is b, which lies inside a, so the move is refused.
  if (Contains(*source->node, target->parent)) return Runtime(errc::PathFileAccessError);
  // Detached before it is attached, because a change of case uses the same key for both steps.
  auto moving = Detach(*source->parent, source->key);
  moving->name = target->name;
  Attach(*target->parent, target->key, std::move(moving));
  return {};
}

Expected<std::vector<DirectoryEntry>> FakeFiles::ListFolder(std::string_view path) {
  auto found = Find(path, Follow::Final);
  if (!found) return found.error().number == errc::BadFileNameOrNumber ? found.error() : Runtime(errc::PathNotFound);
  if (found->node == nullptr || !found->node->IsFolder()) return Runtime(errc::PathNotFound);
  std::vector<DirectoryEntry> entries;
  entries.reserve(found->node->children.size());
  for (const auto& [key, child] : found->node->children) {
    entries.push_back(DirectoryEntry{child->name, AttributesOf(*child), child->IsFile() ? child->data.size() : 0});
  }
  return entries;
}

// Makes one level only: the parent must exist, or Find fails. A folder that is already there
// counts as success.
Expected<void> FakeFiles::CreateFolder(std::string_view path) {
  auto found = Find(path, Follow::NotFinal);
  if (!found) return found.error();
  if (found->node != nullptr) {
    if (found->node->IsFolder()) return {};
    // A link to a folder is a folder for this purpose, as it is for the native calls.
    if (found->node->IsLink() && IsDirectory(path)) return {};
    return Runtime(errc::FileAlreadyExists);
  }
  // The parent is set here, since a drive's root has a node and returned above.
  Attach(*found->parent, found->key, NewFolder(found->name));
  return {};
}

Expected<std::unique_ptr<VersionResource>> FakeFiles::ReadVersionResource(std::string_view path) {
  ++versionReads;
  return platform::Files::ReadVersionResource(path);
}

std::vector<std::string> FakeFiles::DriveRoots() {
  // A scripted list wins and is given as it is, even if it differs from the drives that were
  // added.
  if (driveRoots_) return *driveRoots_;
  std::vector<std::string> roots;
  for (char letter : Drives()) roots.push_back(std::string(1, letter) + ":\\");
  return roots;
}

void FakeFiles::AddDrive(char letter) {
  const char drive = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
  // A letter outside A to Z is ignored, and an existing drive keeps its content and capacity.
  if (drive < 'A' || drive > 'Z' || drives_.contains(drive)) return;
  drives_[drive] = std::make_unique<Drive>();
}

std::vector<char> FakeFiles::Drives() const {
  std::vector<char> out;
  for (const auto& [letter, drive] : drives_) out.push_back(letter);
  return out;
}

Expected<void> FakeFiles::AddFolder(std::string_view path) {
  auto parsed = Parse(path);
  if (!parsed) return parsed.error();
  // Creates each prefix in turn, since CreateFolder needs the parent: for C:\a\b first "C:\a",
  // then "C:\a\b". Folders already there are passed over.
  for (size_t count = 1; count <= parsed->names.size(); ++count) {
    if (auto made = CreateFolder(Format(parsed->drive, parsed->names, count)); !made) return made;
  }
  // For a bare root the loop does not run, so this lookup is what reports a drive that was never
  // added.
  auto found = Find(path, Follow::NotFinal);
  if (!found) return found.error();
  return {};
}

// Sets up a file with its missing folders. The drive's capacity is not consulted, so a test can
// fill a drive beyond its limit.
Expected<void> FakeFiles::AddFile(std::string_view path, std::span<const uint8_t> content) {
  auto parsed = Parse(path);
  if (!parsed) return parsed.error();
  if (parsed->names.empty()) return Runtime(errc::PathFileAccessError);
  // Leaves off the last name. For C:\x.txt no names remain and the folder is the root itself.
  if (auto folder = AddFolder(Format(parsed->drive, parsed->names, parsed->names.size() - 1)); !folder) {
    return folder;
  }
  auto found = Find(path, Follow::NotFinal);
  if (!found) return found.error();
  if (Node* old = found->node; old != nullptr) {
    if (old->IsFolder()) return Runtime(errc::PathFileAccessError);
    if (IsHeld(*old) || (old->attributes & attr::ReadOnly) != 0) return Runtime(errc::PermissionDenied);
  }
  // The old entry is replaced and its attributes are not carried over. A link at this path is
  // itself replaced, not followed.
  Detach(*found->parent, found->key);
  Attach(*found->parent, found->key, NewFile(found->name, std::vector<uint8_t>(content.begin(), content.end())));
  return {};
}

Expected<void> FakeFiles::AddFile(std::string_view path, std::string_view content) {
  return AddFile(path, std::span(reinterpret_cast<const uint8_t*>(content.data()), content.size()));
}

Expected<void> FakeFiles::AddLink(std::string_view path, std::string_view target) {
  // The target has to be well formed but need not exist, so tests can build broken links and
  // loops.
  if (auto parsedTarget = Parse(target); !parsedTarget) return parsedTarget.error();
  auto found = Find(path, Follow::NotFinal);
  if (!found) return found.error();
  if (found->parent == nullptr || found->node != nullptr) return Runtime(errc::FileAlreadyExists);
  auto link = std::make_shared<Node>();
  link->kind = Node::Kind::Link;
  link->name = found->name;
  link->target = std::string(target);
  Attach(*found->parent, found->key, std::move(link));
  return {};
}

// Applies the change to the entry itself, so marking a link does not mark the file it leads to.
Expected<void> FakeFiles::MarkEntry(std::string_view path, const std::function<void(Node&)>& mark) {
  auto found = Find(path, Follow::NotFinal);
  if (!found) return found.error();
  if (found->node == nullptr) return Runtime(errc::FileNotFound);
  mark(*found->node);
  return {};
}

Expected<void> FakeFiles::Lock(std::string_view path) {
  return MarkEntry(path, [](Node& node) { node.locked = true; });
}

namespace {

// Releases its key when destroyed. Sharing the set of keys lets the lock be destroyed even after
// the FakeFiles object is gone.
class FakeFileLock final : public FileLock {
 public:
  FakeFileLock(std::shared_ptr<std::set<std::string>> held, std::string key)
      : held_(std::move(held)), key_(std::move(key)) {}
  ~FakeFileLock() override { held_->erase(key_); }

 private:
  std::shared_ptr<std::set<std::string>> held_;
  std::string key_;
};

}  // namespace

// Follows a chain of links at the last name and gives the last target as it was written. It stops
// at the first path that is no link, even a missing one. Links among the folders before the last
// name stay in the text. A chain that does not end gives back the original path.
std::string FakeFiles::FinalTarget(std::string_view path) {
  std::string current(path);
  for (int depth = 0; depth <= kMaxLinkDepth; ++depth) {
    auto found = Find(current, Follow::NotFinal);
    if (!found || found->node == nullptr || !found->node->IsLink()) return current;
    current = found->node->target;
  }
  return std::string(path);
}

// An advisory lock kept apart from the node's `locked` mark: it keeps out other LockFile calls,
// not reads or writes. A missing file is created empty and stays after the lock is released.
Expected<std::unique_ptr<FileLock>> FakeFiles::LockFile(std::string_view path) {
  auto found = Find(path, Follow::NotFinal);
  if (!found) return found.error();
  if (found->parent == nullptr) return Runtime(errc::PathFileAccessError);
  if (found->node == nullptr) {
    // Adding nothing fits even on an exactly full drive; it fails only when the content already
    // exceeds the capacity.
    if (auto space = CheckSpace(found->drive, 0, 0); !space) return space.error();
    Attach(*found->parent, found->key, NewFile(found->name, {}));
  } else if (!found->node->IsFile()) {
    return Runtime(errc::PathFileAccessError);
  }
  // One key per file, whatever case the path was written in.
  const Node* node = found->parent->children.at(found->key).get();
  const std::string key = std::to_string(reinterpret_cast<uintptr_t>(node));
  // A second lock fails at once and does not wait, even for the same caller.
  if (heldLocks_->contains(key)) return Runtime(errc::PermissionDenied);
  heldLocks_->insert(key);
  return std::unique_ptr<FileLock>(std::make_unique<FakeFileLock>(heldLocks_, key));
}

Expected<void> FakeFiles::HoldOpen(std::string_view path) {
  return MarkEntry(path, [](Node& node) { node.heldOpen = true; });
}

Expected<void> FakeFiles::SetOtherOwner(std::string_view path) {
  return MarkEntry(path, [](Node& node) { node.otherOwner = true; });
}

// Clears both kinds of hold at once; the mark of another owner stays.
Expected<void> FakeFiles::Unlock(std::string_view path) {
  return MarkEntry(path, [](Node& node) {
    node.locked = false;
    node.heldOpen = false;
  });
}

// An empty value lifts the limit, and an unknown drive is ignored. Lowering it below what is used
// removes nothing, but later space checks then give DiskFull.
void FakeFiles::SetDriveCapacity(char letter, std::optional<uint64_t> bytes) {
  const auto drive = drives_.find(static_cast<char>(std::toupper(static_cast<unsigned char>(letter))));
  if (drive != drives_.end()) drive->second->capacity = bytes;
}

uint64_t FakeFiles::UsedBytes(char letter) const {
  const auto drive = drives_.find(static_cast<char>(std::toupper(static_cast<unsigned char>(letter))));
  return drive == drives_.end() ? 0 : ContentBytes(*drive->second->root);
}

// The same folding as the keys of the folders, so two names with equal keys mean one entry.
std::string FakeFiles::EntryNameKey(std::string_view name) const { return FoldName(name); }

std::string FakeFiles::DisplayTitle(std::string_view path) const {
  std::string title = platform::Files::DisplayTitle(path);
  if (hideExtensions_) {
    const size_t dot = title.rfind('.');
    // Cuts at the last dot, but not at a leading one: "notes.tar.gz" becomes "notes.tar" and
    // ".config" stays whole.
    if (dot != std::string::npos && dot != 0) title.resize(dot);
  }
  return title;
}

}  // namespace platform::fake
