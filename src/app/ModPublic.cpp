// Shared routines of the windows.
#include "app/ModPublic.h"

#include <cmath>
#include <cstdio>

#include "app/Application.h"
#include "app/ModScanning.h"
#include "app/StatusRegister.h"
#include "app/ZEQ.h"
#include "base/OleDate.h"

namespace app {

void SetWindowTopmost(ui::Form& form, bool topmost) { form.SetTopmost(topmost); }

std::string ReadComputerName(platform::Platform& platform) { return CutAtNul(platform.machine().ComputerName()); }

std::string FillUserStatus(Application& app) {
  const std::string user = CutAtNul(app.Platform().machine().EnvironmentVariable("username").value_or(""));
  const std::string computer = ReadComputerName(app.Platform());
  StatusRegister& status = app.StatusForm().Get();
  status.Label3.SetCaption("User Name : " + user);
  status.Label4.SetCaption("PC Name   : " + computer);
  return user;
}

std::string LongReleaseDate(double serial, platform::Machine& machine) {
  // Dates the calendar cannot hold (a damaged header) are not shown.
  if (!std::isfinite(serial) || serial < -657434.0 || serial > 2958465.0) return {};
  const base::DateTime when = base::FromOleDate(serial);
  char day[8];
  std::snprintf(day, sizeof day, "%02d", when.day);
  char year[8];
  std::snprintf(year, sizeof year, "%04d", when.year);
  return std::string(day) + " " + machine.MonthName(when.month) + " " + year;
}

void ShowSignatureStatus(ZEQ& zeq, const signatures::ModSignature& store, bool loaded, platform::Machine& machine) {
  zeq.lstVirus.Clear();
  if (!loaded) return;
  for (const signatures::SignatureRecord& record : store.Records()) {
    ui::ListItem item;
    item.text = record.ThreatName;
    item.smallIcon = 0;  // the image list's first icon
    zeq.lstVirus.AddItem(std::move(item));
  }
  zeq.lblVirusCount.SetCaption(std::to_string(store.Header().RecordCount));
  zeq.lblLastUpdate.SetCaption(LongReleaseDate(store.Header().ReleaseDate, machine));
}

}  // namespace app
