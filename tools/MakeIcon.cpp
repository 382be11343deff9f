// make-icon FILE.ico — writes the program's icon (the emblem drawn in code at 16, 32
// and 48 pixels) as a Windows icon file; the build of Kestrix.exe takes it from
// src/app/win32/Kestrix.ico, which this tool made.
#include <cstdio>
#include <fstream>

#include "app/IconFile.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make-icon FILE.ico\n");
    return 2;
  }
  const std::vector<uint8_t> bytes = app::ProgramIconFile();
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) {
    std::fprintf(stderr, "make-icon: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
