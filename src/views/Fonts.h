// Fonts of the windows: the default face at a given size and weight.
#pragma once

#include "ui/Types.h"

namespace views {

/// The default font at `points`, bold or not; every other attribute as the default's.
ui::Font Points(double points, bool bold = false);

}  // namespace views
