// paint-controls OUTDIR [--zoom N]: writes PNG pictures of the progress bar and the
// skinned button as the program's windows use them, so a person can look at them.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "controls/Abutton.h"
#include "controls/ProgressBar.h"
#include "gfx/Png.h"
#include "gfx/RasterCanvas.h"

namespace {

constexpr gfx::Color kBarColor = 12937777;  // RGB 49, 106, 197

gfx::Image Zoom(const gfx::Image& image, int factor) {
  gfx::Image out(image.Width() * factor, image.Height() * factor);
  for (int y = 0; y < out.Height(); ++y) {
    for (int x = 0; x < out.Width(); ++x) out.Set(x, y, image.At(x / factor, y / factor));
  }
  return out;
}

bool Save(const std::filesystem::path& dir, const std::string& name, const gfx::Image& image, int zoom) {
  const std::string path = (dir / name).string();
  if (auto written = gfx::WritePngFile(path, image); !written) {
    std::fprintf(stderr, "paint-controls: cannot write %s: %s\n", path.c_str(), written.error().text.c_str());
    return false;
  }
  std::printf("%s\n", path.c_str());
  if (zoom > 1) {
    const std::string zoomed =
        (dir / (name.substr(0, name.size() - 4) + "-x" + std::to_string(zoom) + ".png")).string();
    if (!gfx::WritePngFile(zoomed, Zoom(image, zoom))) return false;
  }
  return true;
}

gfx::Image PaintBar(int value) {
  controls::DetachedHost host;
  controls::ProgressBar bar(host, gfx::ClassicSystemColors());
  bar.SetColor(kBarColor);
  bar.SetColor2(kBarColor);
  bar.Resize(gfx::Size{281, 17});
  bar.SetValue(value);
  gfx::RasterCanvas canvas(bar.GetSize());
  bar.Paint(canvas);
  return canvas.Pixels();
}

gfx::Image PaintButton(const std::function<void(controls::Abutton&)>& toState) {
  controls::DetachedHost host;
  gfx::Font font;
  font.face = "宋体";
  font.points = 9;
  font.charset = gfx::charset::Gb2312;
  controls::Abutton button("Command1", host, font, gfx::ClassicSystemColors());
  // What the program's windows store for each of their buttons.
  button.SetButtonStyle(controls::Abutton::Style::Glass);
  button.SetBorderColor(9408398);
  button.SetBorderColorPressed(6045981);
  button.SetBorderColorHover(11632444);
  button.SetCaption("扫描");
  button.Resize(gfx::Size{80, 33});
  toState(button);
  gfx::RasterCanvas canvas(button.GetSize());
  button.Paint(canvas);
  return canvas.Pixels();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: paint-controls OUTDIR [--zoom N]\n");
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  int zoom = 1;
  if (argc >= 4 && std::string_view(argv[2]) == "--zoom") zoom = std::max(1, std::atoi(argv[3]));
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) {
    std::fprintf(stderr, "paint-controls: cannot create %s: %s\n", dir.string().c_str(), ec.message().c_str());
    return 2;
  }
  bool ok = true;
  for (int value : {0, 50, 100}) {
    ok &= Save(dir, "progressbar-281x17-" + std::to_string(value) + ".png", PaintBar(value), zoom);
  }
  const gfx::Point centre{40, 16};
  const std::pair<const char*, std::function<void(controls::Abutton&)>> states[] = {
      {"normal", [](controls::Abutton&) {}},
      {"hover", [&](controls::Abutton& b) { b.PointerMoved(centre); }},
      {"pressed",
       [&](controls::Abutton& b) {
         b.PointerMoved(centre);
         b.PointerPressed(centre, controls::MouseButton::Left);
       }},
      {"disabled", [](controls::Abutton& b) { b.SetEnabled(false); }},
      {"focus", [](controls::Abutton& b) { b.FocusChanged(true); }},
  };
  for (const auto& [name, toState] : states) {
    ok &= Save(dir, std::string("abutton-80x33-") + name + ".png", PaintButton(toState), zoom);
  }
  return ok ? 0 : 1;
}
