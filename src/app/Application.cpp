// The running program and its windows.
#include "app/Application.h"

#include "app/About.h"
#include "app/Splash.h"
#include "app/StatusRegister.h"
#include "app/ZEQ.h"
#include "firewall/forms/FireDetect.h"
#include "firewall/forms/Firewall.h"
#include "processes/forms/PowerRemoval.h"
#include "protection/forms/FrmTest.h"
#include "protection/forms/PesanQOR.h"
#include "protection/forms/Shield.h"
#include "views/ProductSettings.h"

namespace app {

Application::Application(ui::Backend& backend, platform::Platform& platform)
    : runtime_(backend, views::settings::kAppTitle),
      platform_(platform),
      signatures_(platform.files(), platform.system(),
                  signatures::DefaultDatabasePath(platform.files(), platform.system())) {
  splash_ = std::make_unique<ui::FormSlot<Splash>>(runtime_, [this] { return std::make_unique<Splash>(*this); });
  console_ = std::make_unique<ui::FormSlot<protection::FrmTest>>(
      runtime_, [this] { return std::make_unique<protection::FrmTest>(runtime_, platform_, *this); });
  zeq_ = std::make_unique<ui::FormSlot<ZEQ>>(runtime_, [this] {
    auto zeq = std::make_unique<ZEQ>(*this);
    zeq->onMessage = [this] { shield_->Get().Show(); };
    return zeq;
  });
  shield_ = std::make_unique<ui::FormSlot<protection::Shield>>(
      runtime_, [this] { return std::make_unique<protection::Shield>(runtime_, platform_); });
  notice_ = std::make_unique<ui::FormSlot<protection::PesanQOR>>(
      runtime_, [this] { return std::make_unique<protection::PesanQOR>(runtime_, WebsiteAddress()); });
  processManager_ = std::make_unique<ui::FormSlot<processes::PowerRemoval>>(
      runtime_, [this] { return std::make_unique<processes::PowerRemoval>(runtime_, platform_); });
  ruleFinder_ = [](platform::Files& files, std::string_view databasePath, std::string_view key) {
    return firewall::FindPortRule(files, databasePath, key);
  };
  fireDetect_ = std::make_unique<ui::FormSlot<firewall::FireDetect>>(
      runtime_, [this] { return std::make_unique<firewall::FireDetect>(runtime_, platform_, ruleFinder_); });
  firewall_ = std::make_unique<ui::FormSlot<firewall::Firewall>>(
      runtime_, [this] { return std::make_unique<firewall::Firewall>(runtime_, platform_, *fireDetect_, listing_); });
  about_ = std::make_unique<ui::FormSlot<About>>(runtime_, [this] { return std::make_unique<About>(*this); });
  status_ = std::make_unique<ui::FormSlot<StatusRegister>>(runtime_,
                                                           [this] { return std::make_unique<StatusRegister>(*this); });
}

Application::~Application() {
  // Windows that refer to others go first; each slot unloads its window.
  processManager_.reset();
  firewall_.reset();
  fireDetect_.reset();
  notice_.reset();
  shield_.reset();
  status_.reset();
  about_.reset();
  zeq_.reset();
  splash_.reset();
  console_.reset();
}

void Application::ClaimInstance() {
  if (!instance_) instance_ = platform_.machine().ClaimInstance(views::settings::kInstanceName);
}

bool Application::AnotherInstanceWasFirst() const { return instance_ && instance_->AnotherWasFirst(); }

std::string Application::AppPath(std::string_view name) {
  return platform::JoinPath(platform_.files(), platform_.system().ApplicationFolder(), name);
}

void Application::ShowMainWindow() {
  ZEQ& zeq = zeq_->Get();
  // The load's single-instance test may have ended the program.
  if (runtime_.EndRequested()) return;
  zeq.Show();
}

void Application::ShowAlert() {
  ZEQ& zeq = zeq_->Get();
  // The load's single-instance test may have ended the program.
  if (runtime_.EndRequested()) return;
  zeq.Message();
}

void Application::ShowAbout() { about_->Get().Show(); }

std::string Application::WebsiteAddress() const { return views::settings::kWebsite; }

void Application::EndProgram() { runtime_.End(0); }

}  // namespace app
