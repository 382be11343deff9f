// The running program: the UI runtime, the platform, the signature store, the
// single-instance claim and every window, each loaded on first use.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "firewall/engine/ConnectionCapture.h"
#include "firewall/forms/PortRuleFinder.h"
#include "platform/Platform.h"
#include "protection/forms/ConsoleHost.h"
#include "signatures/engine/HashStore.h"
#include "signatures/engine/ModSignature.h"
#include "ui/Backend.h"
#include "ui/FormSlot.h"
#include "ui/Runtime.h"

namespace processes {
class PowerRemoval;
}  // namespace processes

namespace protection {
class FrmTest;
class PesanQOR;
class Shield;
}  // namespace protection

namespace firewall {
class FireDetect;
class Firewall;
}  // namespace firewall

namespace app {

class About;
class Splash;
class StatusRegister;
class ZEQ;

class Application final : public protection::ConsoleHost {
 public:
  /// Nothing is loaded or shown yet: Main starts the program.
  Application(ui::Backend& backend, platform::Platform& platform);
  ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  ui::Runtime& Runtime() { return runtime_; }
  platform::Platform& Platform() { return platform_; }
  signatures::ModSignature& Signatures() { return signatures_; }
  /// The hash store beside the signature database; empty until Main loads it.
  signatures::HashStore& Hashes() { return hashes_; }
  /// False until a load of the signature database succeeded.
  bool SignaturesLoaded() const override { return signaturesLoaded_; }
  void SetSignaturesLoaded(bool loaded) { signaturesLoaded_ = loaded; }

  /// Makes the claim that marks this copy of the program as running; kept until the end.
  void ClaimInstance();
  /// True when another copy of the program had claimed its name before this one did.
  bool AnotherInstanceWasFirst() const;

  ui::FormSlot<Splash>& SplashForm() { return *splash_; }
  ui::FormSlot<protection::FrmTest>& Console() { return *console_; }
  ui::FormSlot<ZEQ>& MainWindow() { return *zeq_; }
  ui::FormSlot<About>& AboutForm() { return *about_; }
  ui::FormSlot<StatusRegister>& StatusForm() { return *status_; }
  ui::FormSlot<protection::Shield>& AlertWindow() override { return *shield_; }
  ui::FormSlot<protection::PesanQOR>& NoticeWindow() override { return *notice_; }
  ui::FormSlot<processes::PowerRemoval>& ProcessManager() { return *processManager_; }
  ui::FormSlot<firewall::Firewall>& FirewallWindow() { return *firewall_; }
  ui::FormSlot<firewall::FireDetect>& ConnectionAlert() { return *fireDetect_; }

  /// The rule store's lookup that the connection alert's data control uses.
  void SetPortRuleFinder(firewall::PortRuleFinder finder) { ruleFinder_ = std::move(finder); }
  /// A program of ours that prints a prepared listing, run in place of the system's
  /// netstat (Wine's prints no owners); set before the firewall window first loads.
  void SetListingCommandForTesting(firewall::ListingCommand command) { listing_ = std::move(command); }

  /// The data file or folder `name` of the ApplicationFolder.
  std::string AppPath(std::string_view name);

  // protection::ConsoleHost
  void ShowMainWindow() override;
  void ShowAbout() override;
  std::string WebsiteAddress() const override;
  void EndProgram() override;
  const signatures::ModSignature& SignatureStore() override { return signatures_; }
  const signatures::HashStore* HashStore() override { return &hashes_; }
  /// The main window's Message (loading it when needed) shows the alert.
  void ShowAlert() override;

 private:
  ui::Runtime runtime_;
  platform::Platform& platform_;
  signatures::ModSignature signatures_;
  signatures::HashStore hashes_;
  bool signaturesLoaded_ = false;
  std::unique_ptr<platform::InstanceClaim> instance_;
  firewall::PortRuleFinder ruleFinder_;
  std::optional<firewall::ListingCommand> listing_;
  // Declared after the runtime: the windows go before it does.
  std::unique_ptr<ui::FormSlot<Splash>> splash_;
  std::unique_ptr<ui::FormSlot<protection::FrmTest>> console_;
  std::unique_ptr<ui::FormSlot<ZEQ>> zeq_;
  std::unique_ptr<ui::FormSlot<About>> about_;
  std::unique_ptr<ui::FormSlot<StatusRegister>> status_;
  std::unique_ptr<ui::FormSlot<protection::Shield>> shield_;
  std::unique_ptr<ui::FormSlot<protection::PesanQOR>> notice_;
  std::unique_ptr<ui::FormSlot<processes::PowerRemoval>> processManager_;
  std::unique_ptr<ui::FormSlot<firewall::FireDetect>> fireDetect_;
  std::unique_ptr<ui::FormSlot<firewall::Firewall>> firewall_;
};

}  // namespace app
