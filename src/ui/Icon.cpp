// Image list bookkeeping: keyed icons and the list views that show them.
#include "ui/Icon.h"

#include <algorithm>

namespace ui {

ImageList::~ImageList() {
  auto observers = observers_;
  for (auto* o : observers) o->ImageListDestroyed(*this);
}

int ImageList::Add(Icon icon, std::string key) {
  if (!key.empty() && IndexOf(key) >= 0) return -1;
  entries_.push_back(Entry{std::move(icon), std::move(key)});
  NotifyChanged();
  return Count() - 1;
}

int ImageList::IndexOf(const std::string& key) const {
  if (key.empty()) return -1;
  for (std::size_t i = 0; i < entries_.size(); ++i)
    if (entries_[i].key == key) return static_cast<int>(i);
  return -1;
}

void ImageList::Clear() {
  if (entries_.empty()) return;
  entries_.clear();
  NotifyChanged();
}

void ImageList::AddObserver(ImageListObserver* o) {
  if (std::find(observers_.begin(), observers_.end(), o) == observers_.end()) observers_.push_back(o);
}

void ImageList::RemoveObserver(ImageListObserver* o) {
  observers_.erase(std::remove(observers_.begin(), observers_.end(), o), observers_.end());
}

void ImageList::NotifyChanged() {
  auto observers = observers_;
  for (auto* o : observers) o->ImageListChanged(*this);
}

}  // namespace ui
