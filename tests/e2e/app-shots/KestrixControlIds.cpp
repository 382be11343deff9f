// Control ids from the forms of the application, by the backend's numbering rule.
#include "KestrixControlIds.h"

#include <charconv>
#include <stdexcept>
#include <string>

#include "app/About.h"
#include "app/Application.h"
#include "app/Splash.h"
#include "app/StatusRegister.h"
#include "app/ZEQ.h"
#include "platform/fake/FakePlatform.h"
#include "protection/forms/FrmTest.h"
#include "ui/NativeControlIds.h"
#include "ui/headless/HeadlessBackend.h"

namespace kestrix_e2e {

struct KestrixControlIds::Forms {
  ui::headless::Backend backend;
  platform::fake::FakePlatform platform;
  app::Application application{backend, platform};

  ui::Form& Named(std::string_view window) {
    if (window == "splash") return application.SplashForm().Get();
    if (window == "main") return application.MainWindow().Get();
    if (window == "console") return application.Console().Get();
    if (window == "about") return application.AboutForm().Get();
    if (window == "status") return application.StatusForm().Get();
    throw std::invalid_argument("no window called " + std::string(window));
  }
};

KestrixControlIds::KestrixControlIds() : forms_(std::make_unique<Forms>()) {}

KestrixControlIds::~KestrixControlIds() = default;

int KestrixControlIds::Of(std::string_view window, std::string_view control) const {
  std::string_view name = control;
  int index = -1;
  // "chkSystem(3)": element 3 of the array chkSystem.
  if (const auto open = control.find('('); open != std::string_view::npos && control.back() == ')') {
    name = control.substr(0, open);
    const std::string_view digits = control.substr(open + 1, control.size() - open - 2);
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), index);
    if (error != std::errc{} || end != digits.data() + digits.size())
      throw std::invalid_argument("no control index in " + std::string(control));
  }
  const ui::NativeControlIds ids(forms_->Named(window));
  const ui::Control* found = ids.Find(name, index);
  if (!found) throw std::invalid_argument("window " + std::string(window) + " has no control " + std::string(control));
  return ids.IdOf(*found);
}

}  // namespace kestrix_e2e
