// Icons as the model holds them (pixels, a program resource, or a platform handle)
// and the image list that list views take their row icons from.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gfx/Image.h"

namespace ui {

/// A backend's own icon object (an HICON on Windows). The model only carries it.
class NativeIcon {
 public:
  virtual ~NativeIcon() = default;
};

/// One icon. Exactly one source is used, in this order: a platform handle, a
/// resource of the program, or pixels (with an optional colour shown as transparent).
struct Icon {
  std::shared_ptr<const NativeIcon> native;
  int resourceId = 0;
  gfx::Image pixels;
  std::optional<gfx::Color> transparent;

  static Icon FromPixels(gfx::Image image, std::optional<gfx::Color> transparent = std::nullopt) {
    Icon i;
    i.pixels = std::move(image);
    i.transparent = transparent;
    return i;
  }
  static Icon FromResource(int id) {
    Icon i;
    i.resourceId = id;
    return i;
  }
  static Icon FromNative(std::shared_ptr<const NativeIcon> handle) {
    Icon i;
    i.native = std::move(handle);
    return i;
  }
  bool IsEmpty() const { return !native && resourceId == 0 && pixels.IsEmpty(); }
};

class ImageList;

/// Told when an image list changes; list views bound to it listen.
class ImageListObserver {
 public:
  virtual void ImageListChanged(ImageList& list) = 0;
  virtual void ImageListDestroyed(ImageList& list) = 0;

 protected:
  ~ImageListObserver() = default;
};

/// Icons of one size, each with an optional key. Indexes start at 0.
class ImageList {
 public:
  explicit ImageList(int imageWidth = 16, int imageHeight = 16) : width_(imageWidth), height_(imageHeight) {}
  ~ImageList();
  ImageList(const ImageList&) = delete;
  ImageList& operator=(const ImageList&) = delete;

  int ImageWidth() const { return width_; }
  int ImageHeight() const { return height_; }

  /// Adds an icon and returns its index. A non-empty key that is already present
  /// adds nothing and returns -1 (the first icon under a key stays).
  int Add(Icon icon, std::string key = {});
  /// The index of the icon under `key`; -1 when there is none.
  int IndexOf(const std::string& key) const;
  bool Contains(const std::string& key) const { return IndexOf(key) >= 0; }
  int Count() const { return static_cast<int>(entries_.size()); }
  /// The icon at `index`; the caller keeps the index inside 0..Count() − 1.
  const Icon& At(int index) const { return entries_[static_cast<std::size_t>(index)].icon; }
  void Clear();

  void AddObserver(ImageListObserver* o);
  void RemoveObserver(ImageListObserver* o);

 private:
  void NotifyChanged();
  struct Entry {
    Icon icon;
    std::string key;
  };
  int width_;
  int height_;
  std::vector<Entry> entries_;
  std::vector<ImageListObserver*> observers_;
};

}  // namespace ui
