// The DoEvents pump: nesting count around the implementation's pump.
#include "ui/EventLoop.h"

namespace ui {

void EventLoop::DoEvents() {
  struct Depth {
    int& d;
    explicit Depth(int& depth) : d(depth) { ++d; }
    ~Depth() { --d; }
  } depth(pumpDepth_);
  impl_->Pump();
}

}  // namespace ui
