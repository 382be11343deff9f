// kestrix-cli fileinfo FILE...
#include "cli/Commands.h"
#include "platform/FullPath.h"
#include "processes/engine/ModFilePath.h"
#include "signatures/engine/Fingerprint.h"

namespace cli {

// Prints the version fields, attributes, short path and fingerprint of each operand, either as
// text blocks or as one JSON object per file. A file that does not exist is named on standard
// error and turns the exit code into an error, but its record is still printed and the files after
// it are still handled.
int RunFileInfo(Context& context, std::span<const std::string> args) {
  const std::vector<std::string> files = Operands(args);
  if (files.empty()) return UsageError(context, CommandNamed("fileinfo"), "no FILE given");
  platform::Files& fs = context.platform.files();
  int exit = kExitOk;
  for (size_t i = 0; i < files.size(); ++i) {
    const std::string path = platform::FullPath(files[i]);
    // The blank line parts one text block from the next; JSON output must not contain it.
    if (i > 0 && !context.json) context.Out("");
    if (!fs.Exists(path)) {
      context.Err("kestrix-cli fileinfo: " + files[i] + ": file not found");
      exit = kExitError;
    }
    const processes::VersionInfo info = processes::GetFileVersionFields(fs, path);
    if (context.json) {
      events::JsonObject object;
      events::PutText(object, "path", path);
      object["found"] = fs.Exists(path);
      events::PutText(object, "translation", info.translation);
      // Keys and fields are matched by index alone, so kVersionKeys and info.fields must keep the
      // same order.
      for (size_t k = 0; k < processes::kVersionKeys.size(); ++k) {
        events::PutText(object, processes::kVersionKeys[k], info.fields[k]);
      }
      object["attributes"] = processes::GetAttributeLetters(fs, path);
      events::PutText(object, "short_path", processes::GetShortPath(fs, path));
      object["fingerprint"] = signatures::GetFileFingerprint(fs, path);
      context.OutJson(object);
      continue;
    }
    context.Out("File: " + path);
    // Only the text form puts a placeholder for an empty translation; the JSON form passes the
    // empty text on.
    context.Out("Translation: " +
                (info.translation.empty() ? std::string(processes::kNotAvailable) : info.translation));
    for (size_t k = 0; k < processes::kVersionKeys.size(); ++k) {
      context.Out(std::string(processes::kVersionKeys[k]) + ": " + info.fields[k]);
    }
    context.Out("Attributes: " + processes::GetAttributeLetters(fs, path));
    context.Out("ShortPath: " + processes::GetShortPath(fs, path));
    context.Out("Fingerprint: " + signatures::GetFileFingerprint(fs, path));
  }
  return exit;
}

}  // namespace cli
