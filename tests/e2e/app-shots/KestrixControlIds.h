// The native control ids of Kestrix.exe's windows, looked up by window and control
// name in the program's own forms (built on the headless backend), so that a driver
// needs no numbers of its own. Kept apart from windows.h, whose macros rename model
// identifiers.
#pragma once

#include <memory>
#include <string_view>

namespace kestrix_e2e {

class KestrixControlIds {
 public:
  KestrixControlIds();
  ~KestrixControlIds();
  KestrixControlIds(const KestrixControlIds&) = delete;
  KestrixControlIds& operator=(const KestrixControlIds&) = delete;

  /// The id the Win32 backend gives control `control` ("Label23", or "chkSystem(3)"
  /// for an element of a control array) of window `window` (splash, main, console,
  /// about or status). Throws std::invalid_argument naming what is unknown.
  int Of(std::string_view window, std::string_view control) const;

 private:
  struct Forms;
  std::unique_ptr<Forms> forms_;
};

}  // namespace kestrix_e2e
