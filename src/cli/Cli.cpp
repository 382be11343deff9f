// Global options and dispatch to the commands.
#include "cli/Cli.h"

#include <algorithm>
#include <array>

#include "cli/Commands.h"
#include "cli/Printable.h"
#include "signatures/engine/ModSignature.h"

namespace cli {
namespace {

// Turns the argument list into one command call and an exit code. RunCli reads the global options
// up to the first word that is not one, settles the database path, finds the command in kCommands
// and answers a help request before anything runs. TakeOutputOptions then moves the shared
// switches into the Context, and the command gets the remaining arguments together with that
// Context, through which it prints and reports events. The order matters: the data folder must be
// set before the default database path is worked out, and the switches before the command starts.
constexpr std::string_view kToolUsage = "usage: kestrix-cli [--app-dir DIR] [--db FILE] COMMAND [ARGS...]";
// Kept apart because help has no entry in kCommands: RunCli tries it after the table, and ToolHelp
// adds this line below the others.
constexpr std::string_view kHelpUsage = "usage: kestrix-cli help [COMMAND]";

// Each entry holds the name, the usage, the help text and the function to run; RunCli and both
// kinds of help read this one table, so a new command needs only its entry here, plus the lists
// below if it takes the shared switches. The order is the order shown in the tool's help, and the
// first entry is also what CommandNamed falls back on. A usage must begin with "usage: ", because
// ToolHelp cuts off that many characters, and a help text must end with its own line break,
// because CommandHelp adds none.
constexpr std::array kCommands = {
    Command{"fingerprint", "usage: kestrix-cli fingerprint FILE...",
            "Prints the fingerprint of each FILE, then a space and the FILE as given.\n", RunFingerprint},
    Command{"container", "usage: kestrix-cli container encode|decode SRC DST",
            "encode  compresses SRC into the quarantine container DST\n"
            "decode  restores the content of the container SRC into DST\n"
            "DST is replaced only when the whole result is ready. Exit 0 on success,\n"
            "2 with the failure's text on standard error.\n",
            RunContainer},
    Command{"sig",
            "usage: kestrix-cli sig list [--json] [--hashes] | add THREATNAME FINGERPRINT [AUXTEXT] |\n"
            "       import FILE... [--name-prefix P] | export --format hsb|hdb|sha256sum [FILE] |\n"
            "       remove --hash HASH",
            "list  prints count=<records> date=<yyyy-mm-dd>, then each record's five\n"
            "      fields separated by tabs\n"
            "add   appends a record to the signature database and dates it today;\n"
            "      FINGERPRINT is 1 to 8 upper-case hexadecimal digits, no leading zero;\n"
            "      THREATNAME and AUXTEXT may hold no control characters (tabs, line\n"
            "      breaks). A database whose last record is cut short is not rewritten.\n"
            "The hash store Hashes.kxh, beside the signature database, lists whole files by\n"
            "their MD5, SHA-1 or SHA-256 digest and size:\n"
            "list --hashes  prints hashes=<entries> store=<path>, then per kind its entries\n"
            "      and how many of them name any size\n"
            "import  adds the entries of each FILE. A line may be HASH:SIZE:NAME (.hdb,\n"
            "      .hsb; SIZE * is any size; level fields after NAME are ignored),\n"
            "      HASH  NAME as sha256sum, sha1sum and md5sum print it (any size),\n"
            "      SHA256 (NAME) = HASH (their --tag form) or a HASH alone (any size,\n"
            "      named after FILE); # comments, blank lines, CR LF and a UTF-8 byte\n"
            "      order mark are allowed. The kind follows from the length: 32 digits\n"
            "      MD5, 40 SHA-1, 64 SHA-256. --name-prefix P is put before every name.\n"
            "      Prints what was added, already present, repeated in the input and\n"
            "      rejected; each rejected line goes to standard error as\n"
            "      FILE:LINE: rejected: <reason>. With entries of any size a scan hashes\n"
            "      every file. Exit 0 when every line was taken, 1 when some were\n"
            "      rejected (the others are added), 2 when nothing could be written (a\n"
            "      FILE that cannot be read, or a store that is damaged or cannot be\n"
            "      written); the store is then unchanged.\n"
            "export  writes the entries as an .hsb (SHA-256 and SHA-1), an .hdb (MD5) or\n"
            "      a sha256sum list (SHA-256, without sizes) into FILE, or on standard\n"
            "      output; entries of other kinds are counted on standard error.\n"
            "remove  removes every entry of HASH, of any size. Exit 1 when none had it.\n"
            "A store that is cut short or damaged is never used: the command says so and\n"
            "exits 2.\n"
            "--json  list: one object per record (threat, signature, fingerprint, aux1,\n"
            "        aux2, aux3), then {\"summary\":\"sig\",\"count\":N,\"date\":...}\n",
            RunSig},
    Command{"scan", "usage: kestrix-cli scan [--quarantine] [--json] [--no-syslog] PATH...",
            "Scans each PATH in turn. A folder's tree is walked as the scan panel walks\n"
            "it: every entry counts as an object, and each one whose type is scanned is\n"
            "fingerprinted and looked up in the signature database. A file named as PATH\n"
            "is always fingerprinted, whatever its type, and counts as one object.\n"
            "Each folder and file is looked at once, however many PATHs reach it (the\n"
            "same PATH twice, a file or folder inside another PATH, another name for it):\n"
            "what an earlier PATH covered is neither counted nor reported again.\n"
            "With a hash store (see sig import), every regular file whose size an entry\n"
            "has, whatever its type, is read and its digests looked up; a file of\n"
            "another size is not read for it. A file listed by hash is reported and\n"
            "handled as one matched by fingerprint, with the entry's name. A damaged\n"
            "hash store is not used: the scan runs by fingerprint and exits 2.\n"
            "Prints one line per detection, in the order found:\n"
            "  <path>: <ThreatName> FOUND\n"
            "then the counts of scanned objects, folders and infected files of all PATHs.\n"
            "--quarantine  moves each detected file into the quarantine folder and adds\n"
            "              \", quarantined as <item>\" to its line, or what kept it from\n"
            "              being moved (\", quarantine failed (<reason>)\", \", copied into\n"
            "              quarantine as <item>, the original could not be removed\n"
            "              (<reason>)\", \", not quarantined: not the file that matched\")\n"
            "              The original place is recorded beside the item (see\n"
            "              quarantine list --long and restore --to-origin).\n"
            "A relative PATH is taken from the current folder and shown in full.\n"
            "A PATH that names nothing, or a folder or file that cannot be read, is named\n"
            "on standard error, and the other PATHs are still scanned:\n"
            "  <path>: 路径未找到！ !\n"
            "  <path>: cannot be read (<reason>)\n"
            "Exit 0 when nothing was found, 1 when something was, 2 on an error (a PATH\n"
            "that names nothing, a folder or file that could not be read, a file that\n"
            "could not be quarantined), even when something was found.\n"
            "--json  one object per detection (the event, see the README), then the\n"
            "        counts: {\"summary\":\"scan\",\"scanned_objects\":N,...}\n"
            "Each detection, and what became of it, also goes to the system's log (on\n"
            "Linux /dev/log, facility authpriv; on Windows the Application log, source\n"
            "Kestrix) unless --no-syslog is given; a missing log is passed over in silence.\n",
            RunScan},
    Command{"quarantine",
            "usage: kestrix-cli quarantine list [--long] [--json] | restore ITEM [--to-origin] | delete ITEM | "
            "delete-all",
            "list        prints the items of the quarantine folder, one per line\n"
            "  --long    prints each item, the path it came from and the date it was\n"
            "            quarantined (yyyy-mm-dd hh:mm:ss), separated by tabs; both are\n"
            "            empty for an item quarantined without a record of its origin\n"
            "restore     restores ITEM into the quarantine folder under its name less\n"
            "            .zeq (a free name when that is taken) and deletes the item\n"
            "  --to-origin  restores ITEM to the path it came from instead, making the\n"
            "            missing folders; when that name is taken the file gets the first\n"
            "            free \" (n)\" name, so nothing is ever overwritten. An item\n"
            "            without a record of its origin is refused.\n"
            "delete      deletes ITEM\n"
            "delete-all  deletes every item\n"
            "The records of where items came from are kept in Quarantine\\Origins and go\n"
            "with their items. Restore and delete are written to Log\\ZEQ_log.txt as the\n"
            "panel writes them, and to the system's log unless --no-syslog is given.\n"
            "--json  list: one object per item, {\"item\":...,\"path\":...,\"quarantined\":...}\n"
            "        (path and quarantined empty when not recorded).\n",
            RunQuarantine},
    Command{"testfile", "usage: kestrix-cli testfile DIR",
            "Writes the harmless Kestrix test files into DIR (created, with its parents,\n"
            "when missing) and prints their paths. The demo signature database lists\n"
            "them, so a scan of DIR reports them.\n",
            RunTestFile},
    Command{"repair", "usage: kestrix-cli repair registry | repair autorun [--drive ROOT]...",
            "registry  undoes the registry changes malware makes (105 fixed steps), then\n"
            "          has the shell rebuild its icons; prints repaired: N steps,\n"
            "          refused: M, then each refused step (refused: step N KEY\\VALUE)\n"
            "          and each key left because it has subkeys. Windows only.\n"
            "autorun   deletes autorun.inf from the root of every drive (on Linux every\n"
            "          mount point), or of each ROOT given; read-only, hidden and system\n"
            "          files go too, a folder of that name is left alone.\n"
            "          Prints removed: PATH or kept: PATH (reason) for each one found.\n"
            "Exit 0 when everything was done, 1 when something was refused or kept, 2 on\n"
            "any other error (a ROOT that does not exist).\n",
            RunRepair},
    Command{"tweaks", "usage: kestrix-cli tweaks list | tweaks set INDEX=STATE...",
            "list  prints the 36 policy boxes as the registry panel loads them:\n"
            "      INDEX<tab>VALUE NAME<tab>CAPTION<tab>STATE (0 cleared, 1 ticked,\n"
            "      2 grayed)\n"
            "set   writes the boxes given (INDEX 0-35, STATE 0-2), and only those, to the\n"
            "      registry as the panel's apply button writes a box; prints applied: N\n"
            "      writes, refused: M and each refused value. Boxes 5 and 25, and 28 to\n"
            "      30, share one value: given different states they are refused before\n"
            "      anything is written. Windows only.\n"
            "Exit 0 when every write was made, 1 when some were refused, 2 on an error.\n",
            RunTweaks},
    Command{"watch", "usage: kestrix-cli watch [--seconds N] [--path DIR]... [--json] [--no-syslog]",
            "Runs real-time protection on this machine: checks every running program's\n"
            "file, then every 100 ms examines each newly started program (and one that\n"
            "starts another program under its id), until interrupted (Ctrl+C, SIGINT,\n"
            "SIGTERM) or for N seconds. A program's file is the file it runs, read through\n"
            "the program. On Linux no program is ever stopped: it is examined while it\n"
            "runs and ended when listed. A program whose file is listed is ended and its\n"
            "file put into quarantine; one line per threat:\n"
            "  <path>: <ThreatName> STOPPED (pid <n>), quarantined as <item>\n"
            "or \", quarantine failed: <reason>\". A program that could not be ended\n"
            "reads \"FOUND, NOT ENDED (pid <n>: <reason>)\"; other programs of the same\n"
            "file are counted (\", N other processes running it ended\" or \"could not be\n"
            "ended\"). A program whose file was deleted, or replaced, since it started has\n"
            "nothing to quarantine: \", its file no longer has a name: nothing to\n"
            "quarantine\". On Linux a file under the system's own folders (/usr but\n"
            "/usr/local, /bin, /sbin, /lib*, /boot, /etc) is never removed: its program is\n"
            "ended and the line ends \", file kept: system folder\".\n"
            "On Linux, run as root, the guard blocks a listed program before it runs and a\n"
            "listed library before it is loaded: the exec (or open) fails with \"Operation\n"
            "not permitted\" and the file goes into quarantine:\n"
            "  <path>: <ThreatName> BLOCKED (exec by pid <n>), quarantined as <item>\n"
            "It guards every file system that holds files (also those mounted later), or\n"
            "with --path the mount of each DIR only (repeatable). The 100 ms watch goes on\n"
            "beside it for what it cannot see (a program run from memory, a file system\n"
            "that cannot be guarded), and alone where the guard cannot run (not root, no\n"
            "fanotify: said once on standard error). A file the guard cannot judge within\n"
            "a second is let go and named on standard error. A changed signature database\n"
            "is used within a second.\n"
            "Programs are also checked by the hash store (see sig import), with the\n"
            "entry's name as the threat name.\n"
            "Exit 0 when nothing was found, 1 when threats were found and dealt with, 2\n"
            "when an action failed (a program not ended, a file not quarantined), the\n"
            "signature database cannot be loaded, or the hash store cannot be (it is then\n"
            "not used: the watch looks by fingerprint).\n"
            "--json  one object per threat (the event, see the README), and one when\n"
            "        protection is switched on and off.\n"
            "Threats, what became of them and the switches also go to the system's log\n"
            "unless --no-syslog is given (see scan).\n",
            RunWatch},
    Command{"connections", "usage: kestrix-cli connections [--listing PROGRAM] [--json]",
            "Prints the machine's TCP connections from the listing the firewall window\n"
            "captures, a header line first, then one connection per line, separated by\n"
            "tabs:\n"
            "  TCP<tab>LOCAL<tab>REMOTE<tab>STATE<tab>PID<tab>OWNER\n"
            "OWNER is the full path of the owning program, empty when it cannot be read.\n"
            "Unlike the firewall window, which shows \"未知\" as the program of a LISTENING\n"
            "connection, OWNER names the program of listening connections too.\n"
            "The listing is the system's netstat -o on Windows (its first 10,240 bytes);\n"
            "on Linux the same text made from /proc/net/tcp and tcp6. Connections without\n"
            "an owning process (pid 0, TIME_WAIT) are left out.\n"
            "--listing PROGRAM  runs PROGRAM (a full path) for the listing instead.\n"
            "The listing program has 30 s to print its list and close its output, with\n"
            "every program it started. Then it is ended with all of them, the lines read\n"
            "so far are printed and a message on standard error says the list is partial.\n"
            "--json  one object per connection (protocol, local, remote, state, pid, path)\n"
            "        and no header.\n"
            "Exit 0, or 2 when the listing could not be made or is partial.\n",
            RunConnections},
    Command{"rules", "usage: kestrix-cli rules list | rules has KEY... [--rules FILE] [--json]",
            "list  prints every fldPort value of the table PortTable3, one per line, in\n"
            "      row order (an empty line for NULL)\n"
            "has   prints <KEY><tab>yes or no for each KEY, looked up as the firewall\n"
            "      looks up a program's fingerprint: the KEY without leading and trailing\n"
            "      spaces, ASCII letters in any case\n"
            "--rules FILE  the rule database (default: Datnet.mdb in the data folder)\n"
            "--json  {\"rule\":...} per value (null for NULL), {\"key\":...,\"found\":true}\n"
            "        per KEY\n"
            "Exit 0 when every KEY was found, 1 when some were not, 2 on an error, with\n"
            "the error's text (its description followed by its number) on standard error.\n",
            RunRules},
    Command{"processes", "usage: kestrix-cli processes [--tsv] [--json]",
            "Lists the running programs as the process manager does, one per line in the\n"
            "order of the system's process walk, under a header of the twelve columns:\n"
            "name, folder and file, owner (domain\\account), description, file size,\n"
            "process id, base priority, threads, attributes, priority class, fingerprint\n"
            "and working set. A process whose executable cannot be read is not listed.\n"
            "--tsv  the same lines with the cells separated by tabs, for scripts.\n"
            "--json one object per process (name, path, owner, description, size, pid,\n"
            "       base_priority, threads, attributes, priority_class, fingerprint,\n"
            "       working_set), no header.\n"
            "Exit 0, or 2 when the system gives no process list.\n",
            RunProcesses},
    Command{"fileinfo", "usage: kestrix-cli fileinfo [--json] FILE...",
            "Prints for each FILE, as key: value lines with a blank line between files:\n"
            "File (its full path), Translation (the version resource's first language\n"
            "and code page, 080404B0 for Chinese with Unicode; N/A when it has none), the\n"
            "twelve version texts by their keys (CompanyName ... SpecialBuild; N/A when\n"
            "absent or blank), Attributes (R read-only, H hidden, S system, A archive,\n"
            "Normal; N/A otherwise), ShortPath (the 8.3 form; on Linux the path itself)\n"
            "and Fingerprint. Windows programs are described on Linux too.\n"
            "--json  one object per FILE: path, found, translation, the twelve keys,\n"
            "        attributes, short_path, fingerprint.\n"
            "Exit 0; 2 when a FILE is missing (its lines are still printed, each version\n"
            "text reading: The file \"\" N/A).\n",
            RunFileInfo},
    Command{"kill", "usage: kestrix-cli kill PID [--path P]",
            "Ends the process PID (exit code 0; on Linux SIGKILL) and waits until it has\n"
            "ended. Pid 0 and this program itself are never ended. With --path, PID is\n"
            "ended only while it still runs the file at P (the very file: a program whose\n"
            "file was deleted or replaced since it started runs no path; checked through\n"
            "the handle that ends it), so a pid given to another program meanwhile is left\n"
            "alone. Prints ended: PID once it is gone. Exit 0, or 2 with the reason on\n"
            "standard error (not ended: ...), also when it still runs after being ended.\n",
            RunKill},
};

// Matches the two spellings exactly. The bare word "help" is a command name instead and is handled
// at the end of RunCli.
bool IsHelp(std::string_view arg) { return arg == "--help" || arg == "-h"; }

// The commands that print their results as JSON Lines with --json, and those whose
// events go to the system's log unless --no-syslog.
constexpr std::array<std::string_view, 8> kJsonCommands = {"scan",      "watch",       "quarantine", "sig",
                                                           "processes", "connections", "rules",      "fileinfo"};
// A command left out of this list gets --no-syslog back as an ordinary argument and has to deal
// with it itself. The names are repeated by hand in ToolHelp's text, so both change together.
constexpr std::array<std::string_view, 3> kLoggingCommands = {"scan", "watch", "quarantine"};

// Taking a span lets the two lists, of eight and three names, share one search. The match is
// exact, upper and lower case included.
bool Takes(std::span<const std::string_view> commands, std::string_view name) {
  return std::find(commands.begin(), commands.end(), name) != commands.end();
}

// Takes --json and --no-syslog out of a command's arguments (before "--") where the
// command knows them; the command sees the rest.
std::vector<std::string> TakeOutputOptions(Context& context, std::string_view name, std::span<const std::string> args) {
  // What is not taken out keeps its order. For scan, the arguments --json a -- --json set
  // context.json and leave a -- --json, where the last word is a path.
  std::vector<std::string> rest;
  bool options = true;
  for (const std::string& arg : args) {
    // The "--" itself falls through to the last branch and stays in the result: the command still
    // needs it to see where its own options end, and Operands drops it later.
    if (options && arg == "--") options = false;
    // A command outside the list keeps the word among its arguments, so kill --json 12 reaches
    // RunKill as typed and is not silently accepted here.
    if (options && arg == "--json" && Takes(kJsonCommands, name)) {
      context.json = true;
    } else if (options && arg == "--no-syslog" && Takes(kLoggingCommands, name)) {
      // Only ever switched off here, so logging stays on unless the user asks otherwise;
      // Context::Report is where the setting takes effect.
      context.systemLog = false;
    } else {
      rest.push_back(arg);
    }
  }
  return rest;
}

// Goes to standard output, since help that was asked for is a result. A wrong call gets kToolUsage
// on standard error instead, so that it does not mix with output a script is reading.
void ToolHelp(Context& context) {
  context.Out(kToolUsage);
  context.Out("");
  context.Out("Options:");
  context.Out("  --app-dir DIR  the program's data folder (default: the executable's folder)");
  context.Out("  --db FILE      the signature database (default: Signature.ZEQGuard in the data folder)");
  context.Out("Options of some commands (see their help):");
  // The commands named here are written out by hand and must agree with kJsonCommands, which
  // decides where the switch is really taken.
  context.Out("  --json         results as JSON Lines, one object per line (scan, watch, quarantine list,");
  context.Out("                 sig list, processes, connections, rules, fileinfo)");
  context.Out("  --no-syslog    detections, actions, restores and deletes are not sent to the system's");
  context.Out("                 log (scan, watch, quarantine)");
  context.Out("");
  context.Out("Commands:");
  // Skips the 7 characters of "usage: ", so that "usage: kestrix-cli testfile DIR" is listed as
  // "kestrix-cli testfile DIR" behind two spaces. A usage shorter than that would make substr
  // throw.
  for (const Command& command : kCommands) context.Out("  " + std::string(command.usage.substr(7)));
  context.Out("  " + std::string(kHelpUsage.substr(7)));
  context.Out("");
  context.Out("Run kestrix-cli help COMMAND (or kestrix-cli COMMAND --help) for a command's help. \"--\" ends");
  context.Out("the options:");
  context.Out("what follows it is taken as names, even when it starts with \"-\".");
  // These are the tool's common meanings; single commands refine them in their own help, as rules
  // does with 1 for a KEY that was not found.
  context.Out("Exit codes: 0 success (nothing found), 1 something found, 2 error.");
}

// Serves both "COMMAND --help" and "help COMMAND", which is why the two give the same text.
void CommandHelp(Context& context, const Command& command) {
  context.Out(command.usage);
  context.Out("");
  // Written straight to the console: the text has many lines and ends with its own line break,
  // while Context::Out is made for one line, escapes control characters and adds a break.
  context.console.Out(command.help);
}

// kestrix-cli help [COMMAND]: the tool's help, or the command's as COMMAND --help gives it.
int RunHelp(Context& context, std::span<const std::string> args) {
  // Dropping the "--" here makes "help -- scan" work like "help scan".
  const std::vector<std::string> operands = Operands(args);
  // "help --help" and "help -h" arrive here as operands, because RunCli looks for help switches
  // only behind a command from the table; they get the tool's help rather than an unknown command
  // error.
  if (operands.empty() || (operands.size() == 1 && IsHelp(operands[0]))) {
    ToolHelp(context);
    return kExitOk;
  }
  if (operands.size() == 1) {
    // Only the table is searched, by exact name. The command's function is not called, so asking
    // for help on kill or repair changes nothing.
    for (const Command& command : kCommands) {
      if (command.name != operands[0]) continue;
      CommandHelp(context, command);
      return kExitOk;
    }
    context.Err("kestrix-cli help: unknown command " + operands[0]);
  } else {
    context.Err("kestrix-cli help: one COMMAND at most");
  }
  // Both failures above end here: their own message comes first, then the usage, then the error
  // exit code.
  context.Err(kHelpUsage);
  return kExitError;
}

}  // namespace

// Every line goes out with its control characters escaped: whatever name a line
// carries, it stays one line and cannot drive the terminal.
void Context::Out(std::string_view line) const {
  // The line break is added after the escaping; put in before, it would be escaped along with the
  // rest. For the same reason a caller passes the line without one.
  std::string text = Printable(line);
  text += '\n';
  console.Out(text);
}

// Prints one row of a table with tabs between the cells. A row built by hand and given to Out
// would have its tabs escaped, so rows go through here.
void Context::OutCells(const std::vector<std::string>& cells) const {
  std::string text;
  for (size_t i = 0; i < cells.size(); ++i) {
    // The tab goes before every cell but the first, so an empty cell still keeps its column: the
    // cells "x", "" and "" give x and two tabs. With no cells at all a blank line is printed.
    if (i > 0) text += '\t';
    // Each cell is escaped alone, before it is joined: a tab inside a file name cannot then pass
    // for a column break and shift the cells after it.
    text += Printable(cells[i]);
  }
  text += '\n';
  console.Out(text);
}

// Writes one object as one line of JSON Lines, the form --json promises.
void Context::OutJson(const events::JsonObject& object) const {
  // The text is not passed through Printable: a reader parses it as JSON, and escapes meant for a
  // terminal could change a value or break the syntax.
  std::string text = events::JsonLine(object);
  text += '\n';
  console.Out(text);
}

// The one gate for --no-syslog: commands report every event and need not look at the switch
// themselves. It depends on TakeOutputOptions having run, which RunCli sees to before it calls the
// command.
void Context::Report(const events::SecurityEvent& event) const {
  if (systemLog) events::WriteToLog(platform.eventLog(), event);
}

// Escapes like Out but writes to the error stream, so messages never land among results that a
// script reads, JSON lines included.
void Context::Err(std::string_view line) const {
  std::string text = Printable(line);
  text += '\n';
  console.Err(text);
}

// The reference points into the constant table, so it stays valid for the whole run and may be
// kept.
const Command& CommandNamed(std::string_view name) {
  for (const Command& command : kCommands) {
    if (command.name == name) return command;
  }
  // An unknown name yields the first entry, fingerprint, so that there is always something to
  // refer to. The caller gets no sign of it: a misspelt name shows up only as the wrong command's
  // usage text.
  return kCommands.front();
}

// Gives the arguments as plain names once the options are dealt with. It does not look for options
// itself: a word such as --long before the "--" stays in the result, so the caller must have taken
// its own options out first.
std::vector<std::string> Operands(std::span<const std::string> args) {
  std::vector<std::string> operands(args.begin(), args.end());
  // Only the first "--" is the marker; a later one is a name. The arguments a -- -b become a and
  // -b, and -- -- becomes a single --. Afterwards nothing tells which names stood behind the
  // marker.
  const auto end = std::find(operands.begin(), operands.end(), "--");
  if (end != operands.end()) operands.erase(end);
  return operands;
}

// Reports a wrong call in two lines, the problem behind the command's name and then its usage. It
// returns the error code so that a command can leave with "return UsageError(...)".
int UsageError(Context& context, const Command& command, std::string_view problem) {
  context.Err("kestrix-cli " + std::string(command.name) + ": " + std::string(problem));
  context.Err(command.usage);
  return kExitError;
}

// Runs the whole tool for one argument list, which starts at the first global option or the
// command, without the program's name. The result is the exit code. The console, the platform and
// the hooks are handed in, and no global state is changed here apart from the platform's
// application folder.
int RunCli(std::span<const std::string> args, platform::Platform& platform, platform::Console& console,
           const TestHooks& hooks) {
  Context context{platform, console, {}, hooks};
  // Held back until all global options are read, because the default path depends on --app-dir,
  // which may come after --db.
  std::string dbOption;
  size_t i = 0;
  // The index outlives the loop: on a normal exit it stands on the command's name. With --db x
  // scan /tmp, the option is read at 0, its value at 1, and the loop stops at 2 with scan; the
  // command's own arguments start at 3.
  for (; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Ends the global options, so the next word is taken as the command even when it begins with a
    // dash. The index must step past the marker by hand, as break skips the loop's own increment.
    if (arg == "--") {
      ++i;
      break;
    }
    // Help wins at once, with success, and whatever follows is not even checked. Options before it
    // have already been handled, so a faulty one there is still an error.
    if (IsHelp(arg)) {
      ToolHelp(context);
      return kExitOk;
    }
    if (arg == "--app-dir" || arg == "--db") {
      // The value is the next argument, whatever it looks like: --db --help names a file called
      // --help. Only a missing one is refused, which also keeps the read below inside the span.
      if (i + 1 >= args.size()) {
        context.Err("kestrix-cli: " + arg + " needs a value");
        context.Err(kToolUsage);
        return kExitError;
      }
      // The folder is set on the platform straight away, so that every later question about the
      // data folder, the default database path first of all, gets the new one. When an option is
      // repeated the last value counts.
      if (arg == "--app-dir")
        platform.system().SetApplicationFolder(args[++i]);
      else
        dbOption = args[++i];
      continue;
    }
    // A single "-" is refused here too. An empty argument is not an option: it ends the loop as
    // the command's name and is later reported as unknown.
    if (!arg.empty() && arg[0] == '-') {
      context.Err("kestrix-cli: unknown option " + arg);
      context.Err(kToolUsage);
      return kExitError;
    }
    break;
  }
  // Reached with no arguments at all, with only global options, or with "--" as the last word. The
  // check must come before args[i] is read below.
  if (i >= args.size()) {
    context.Err("kestrix-cli: no command given");
    context.Err(kToolUsage);
    return kExitError;
  }
  // An empty --db value counts as none given. With a path of its own the default is not worked
  // out; whether the file exists is not checked here but left to the command that uses it.
  context.databasePath =
      dbOption.empty() ? signatures::DefaultDatabasePath(platform.files(), platform.system()) : dbOption;

  const std::string& name = args[i];
  // Names must match exactly; shortened forms such as "quar" are not completed.
  for (const Command& command : kCommands) {
    if (command.name != name) continue;
    // Subspan may start right at the end, so a command without arguments gets an empty span and
    // judges for itself whether that is enough.
    const auto rest = args.subspan(i + 1);
    for (const std::string& arg : rest) {
      // After "--" every argument is an operand, "-h" included.
      if (arg == "--") break;
      // Looked for among all arguments before the command sees any of them, so kill 12 --help
      // prints the help and ends no process.
      if (IsHelp(arg)) {
        CommandHelp(context, command);
        return kExitOk;
      }
    }
    // This copy must live until the command returns, because the command receives it for reading.
    // The call also fills in the context's json and systemLog settings, so it has to come before
    // the run below.
    const std::vector<std::string> own = TakeOutputOptions(context, name, rest);
    // The command's own result becomes the tool's exit code unchanged.
    return command.run(context, own);
  }
  // Tried after the table, so an entry named help would take its place. Its arguments go on
  // unfiltered, since the shared switches mean nothing to it.
  if (name == "help") return RunHelp(context, args.subspan(i + 1));
  context.Err("kestrix-cli: unknown command " + name);
  context.Err(kToolUsage);
  return kExitError;
}

}  // namespace cli
