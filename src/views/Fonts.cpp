// Fonts of the windows.
#include "views/Fonts.h"

namespace views {

ui::Font Points(double points, bool bold) {
  ui::Font f = ui::DefaultFont();
  f.points = points;
  f.bold = bold;
  return f;
}

}  // namespace views
