// What the protection console asks of the application around it: the windows it
// opens from the tray, the product's address, and the end of the program.
#pragma once

#include <string>

#include "signatures/engine/HashStore.h"
#include "signatures/engine/ModSignature.h"
#include "ui/FormSlot.h"

namespace protection {

class PesanQOR;
class Shield;

class ConsoleHost {
 public:
  /// Loads the main window when needed and shows it (on the panel last chosen).
  virtual void ShowMainWindow() = 0;
  /// Shows the "关于" window.
  virtual void ShowAbout() = 0;
  /// The product's website address.
  virtual std::string WebsiteAddress() const = 0;
  /// Ends the program at once: the event loop returns when the running handlers have.
  virtual void EndProgram() = 0;
  /// The signature store the checks compare files with.
  virtual const signatures::ModSignature& SignatureStore() = 0;
  /// False when the store could not be loaded at start-up.
  virtual bool SignaturesLoaded() const = 0;
  /// The hash store the checks also compare files with; none when there is none.
  virtual const signatures::HashStore* HashStore() { return nullptr; }
  /// The alert window and the notice window.
  virtual ui::FormSlot<Shield>& AlertWindow() = 0;
  virtual ui::FormSlot<PesanQOR>& NoticeWindow() = 0;
  /// Shows the alert without waiting, through the main window's Message.
  virtual void ShowAlert() = 0;

 protected:
  ~ConsoleHost() = default;
};

}  // namespace protection
