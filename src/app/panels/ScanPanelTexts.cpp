// Formats of the scan panel's live labels.
#include "app/panels/ScanPanelTexts.h"

namespace app {

std::string CountsText(uint64_t objects, uint64_t folders) {
  return std::to_string(objects) + " [ " + std::to_string(folders) + " ]";
}

std::string ThreatCountText(uint64_t rows) { return std::to_string(rows) + " 病毒"; }

}  // namespace app
