// A console program that prints a prepared connection listing, for tests of the
// capture (Wine's netstat prints no owners): the bytes of FILE, or of listing.txt
// beside the program when no FILE is given. "--flood N" prints N more bytes of 'x'
// after the file; "--hang" then waits until it is ended. "--leave-child" then starts
// a copy of itself that holds the same standard output, prints "child <its process
// id>" and a line break there and waits until it is ended, and ends at once ("--idle"
// alone makes that copy).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <process.h>
#else
#include <unistd.h>
#endif

namespace {

// The waiting copy: it says who it is on the standard output it shares.
[[noreturn]] void Idle() {
#ifdef _WIN32
  std::printf("child %d\n", _getpid());
#else
  std::printf("child %d\n", static_cast<int>(::getpid()));
#endif
  std::fflush(stdout);
  for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
}

// Starts the waiting copy, which inherits this program's standard output.
void StartChildHoldingOutput(const char* self) {
#ifdef _WIN32
  (void)_spawnl(_P_NOWAIT, self, "print-listing", "--idle", nullptr);
#else
  (void)self;
  if (::fork() == 0) Idle();
#endif
}

}  // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
  // Bytes as they are: no CR added before each LF.
  _setmode(_fileno(stdout), _O_BINARY);
#endif
  std::string file;
  long long flood = 0;
  bool hang = false, leaveChild = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--flood" && i + 1 < argc) {
      flood = std::atoll(argv[++i]);
    } else if (arg == "--hang") {
      hang = true;
    } else if (arg == "--leave-child") {
      leaveChild = true;
    } else if (arg == "--idle") {
      Idle();
    } else {
      file = arg;
    }
  }
  if (file.empty()) {
    file = argv[0];
    const size_t slash = file.find_last_of("/\\");
    file = (slash == std::string::npos ? std::string() : file.substr(0, slash + 1)) + "listing.txt";
  }
  std::ifstream in(file, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::fwrite(bytes.data(), 1, bytes.size(), stdout);
  const std::string chunk(4096, 'x');
  for (long long left = flood; left > 0; left -= static_cast<long long>(chunk.size()))
    std::fwrite(chunk.data(), 1, static_cast<size_t>(std::min<long long>(left, 4096)), stdout);
  std::fflush(stdout);
  if (leaveChild) StartChildHoldingOutput(argv[0]);
  while (hang) std::this_thread::sleep_for(std::chrono::seconds(1));
  return 0;
}
