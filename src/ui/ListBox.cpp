// List box rows and selection; the file list box's folder listing and wildcards.
#include "ui/ListBox.h"

#include <algorithm>

#include "platform/Files.h"

namespace ui {

namespace {
bool LessNoCase(const std::string& a, const std::string& b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    auto fold = [](char c) {
      unsigned char u = static_cast<unsigned char>(c);
      return (u >= 'A' && u <= 'Z') ? static_cast<unsigned char>(u - 'A' + 'a') : u;
    };
    return fold(x) < fold(y);
  });
}

// Splits UTF-8 into code points; a byte that starts no valid sequence stands alone.
std::vector<char32_t> CodePoints(std::string_view s) {
  std::vector<char32_t> out;
  for (std::size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
    if (i + static_cast<std::size_t>(len) > s.size()) len = 1;
    char32_t cp = len == 1 ? c : (c & (0x7F >> len));
    for (int k = 1; k < len; ++k)
      cp = (cp << 6) | (static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]) & 0x3F);
    if (cp >= 'A' && cp <= 'Z') cp = cp - 'A' + 'a';
    out.push_back(cp);
    i += static_cast<std::size_t>(len);
  }
  return out;
}
}  // namespace

bool WildcardMatch(std::string_view pattern, std::string_view name) {
  // Windows lets "*.*" match names without a dot too.
  if (pattern == "*.*" || pattern == "*") return true;
  auto p = CodePoints(pattern);
  auto n = CodePoints(name);
  std::size_t pi = 0, ni = 0, starP = std::string::npos, starN = 0;
  while (ni < n.size()) {
    if (pi < p.size() && (p[pi] == '?' || p[pi] == n[ni])) {
      ++pi;
      ++ni;
    } else if (pi < p.size() && p[pi] == '*') {
      starP = pi++;
      starN = ni;
    } else if (starP != std::string::npos) {
      pi = starP + 1;
      ni = ++starN;
    } else {
      return false;
    }
  }
  while (pi < p.size() && p[pi] == '*') ++pi;
  return pi == p.size();
}

ListBox::ListBox(Container& parent, std::string name, int index) : Control(parent, std::move(name), index) {
  SetBackColor(gfx::SystemColor(gfx::sys::Window));
}

const std::string& ListBox::List(int index) const {
  static const std::string empty;
  if (index < 0 || index >= ListCount()) return empty;
  return items_[static_cast<std::size_t>(index)];
}

void ListBox::AddItem(std::string text, int index) {
  int at;
  if (sorted_) {
    at = static_cast<int>(std::upper_bound(items_.begin(), items_.end(), text, LessNoCase) - items_.begin());
  } else {
    at = (index < 0 || index > ListCount()) ? ListCount() : index;
  }
  items_.insert(items_.begin() + at, std::move(text));
  if (listIndex_ >= at) ++listIndex_;
  Notify(Property::ItemInserted, at);
}

void ListBox::RemoveItem(int index) {
  if (index < 0 || index >= ListCount()) return;
  items_.erase(items_.begin() + index);
  if (listIndex_ == index)
    listIndex_ = -1;
  else if (listIndex_ > index)
    --listIndex_;
  Notify(Property::ItemRemoved, index);
}

void ListBox::Clear() {
  items_.clear();
  listIndex_ = -1;
  Notify(Property::Items);
}

void ListBox::SetListIndex(int index) {
  if (index < -1 || index >= ListCount() || index == listIndex_) return;
  listIndex_ = index;
  Notify(Property::Selection);
  Raise(onClick);
}

void ListBox::SetSorted(bool on) {
  if (sorted_ == on) return;
  sorted_ = on;
  if (sorted_) {
    std::string selected = listIndex_ >= 0 ? items_[static_cast<std::size_t>(listIndex_)] : std::string();
    std::stable_sort(items_.begin(), items_.end(), LessNoCase);
    if (listIndex_ >= 0)
      listIndex_ = static_cast<int>(std::find(items_.begin(), items_.end(), selected) - items_.begin());
    Notify(Property::Items);
  }
}

void ListBox::SelectedByUser(int index) {
  if (index < -1 || index >= ListCount()) return;
  listIndex_ = index;
  Raise(onClick);
}

void ListBox::ReplaceItems(std::vector<std::string> items, int keepSelection) {
  items_ = std::move(items);
  listIndex_ = (keepSelection >= 0 && keepSelection < ListCount()) ? keepSelection : -1;
  Notify(Property::Items);
}

FileListBox::FileListBox(Container& parent, std::string name, platform::Files& files, int index)
    : ListBox(parent, std::move(name), index), files_(&files) {}

void FileListBox::SetPath(std::string path) {
  path_ = std::move(path);
  Refresh();
}

void FileListBox::SetPattern(std::string pattern) {
  pattern_ = std::move(pattern);
  Refresh();
}

void FileListBox::SetShowHidden(bool on) {
  showHidden_ = on;
  Refresh();
}

void FileListBox::SetShowSystem(bool on) {
  showSystem_ = on;
  Refresh();
}

void FileListBox::Refresh() {
  std::string selected = FileName();
  std::vector<std::string> names;
  if (!path_.empty()) {
    auto listing = files_->ListFolder(path_);
    if (listing.ok()) {
      std::vector<std::string_view> patterns;
      std::string_view rest = pattern_;
      while (true) {
        auto cut = rest.find(';');
        std::string_view one = rest.substr(0, cut);
        while (!one.empty() && one.front() == ' ') one.remove_prefix(1);
        while (!one.empty() && one.back() == ' ') one.remove_suffix(1);
        if (!one.empty()) patterns.push_back(one);
        if (cut == std::string_view::npos) break;
        rest.remove_prefix(cut + 1);
      }
      for (const auto& entry : *listing) {
        if (entry.IsDirectory()) continue;
        if (!showHidden_ && (entry.attributes & platform::attr::Hidden)) continue;
        if (!showSystem_ && (entry.attributes & platform::attr::System)) continue;
        bool match = std::any_of(patterns.begin(), patterns.end(),
                                 [&](std::string_view p) { return WildcardMatch(p, entry.name); });
        if (match) names.push_back(entry.name);
      }
      std::stable_sort(names.begin(), names.end(), LessNoCase);
    }
  }
  int keep = -1;
  if (!selected.empty()) {
    auto it = std::find(names.begin(), names.end(), selected);
    if (it != names.end()) keep = static_cast<int>(it - names.begin());
  }
  ReplaceItems(std::move(names), keep);
}

std::string FileListBox::FileName() const { return ListIndex() >= 0 ? List(ListIndex()) : std::string(); }

}  // namespace ui
