// The demonstration: exercises what the system has, step by step, and
// prints what it sees. Run by tools/demo inside a private network namespace.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Kobase.h"
#include "koArray.h"
#include "koByteSwap.h"
#include "koFile.h"
#include "koHash.h"
#include "koIniFile.h"
#include "koRegistry.h"
#include "koString.h"
#include "picture_road.h"
#include "settings_store.h"

namespace {

// Counts failed checks across every step; main adds the picture road's failures and turns the
// total into the exit status.
int failures = 0;

void check(bool ok, const std::string& what) {
  // Prints ok or FAIL padded to four columns and carries on, so one failure does not stop later
  // steps.
  std::printf("  %-4s %s\n", ok ? "ok" : "FAIL", what.c_str());
  if (!ok) ++failures;
}

void coreLibrary(const std::string& dir) {
  std::printf("Core runtime library\n");
  koString caption("Varzel");
  caption.format("%s shares %d streams", "Varzel", 4);
  check(caption == "Varzel shares 4 streams", "formatted text: \"" + std::string(caption.c_str()) + "\"");
  check(koString("abc").hash() == 98337, "string hash of \"abc\" is 98337");

  koArray<koString> names;
  for (const char* n : {"pencil", "brush", "paa"}) names.append(n);
  koHash<int> ports;
  ports.insert("main video", 8100);
  ports.insert("audio", 8102);
  int port = 0;
  check(names.getSize() == 3 && ports.get("audio", port) && port == 8102, "array of 3 names, hash finds audio on 8102");

  // The settings file goes in dir, the first command-line argument or the current directory.
  koIniFile ini((dir + "/settings.ini").c_str());
  ini.writeString("Sender", "Address", "234.5.6.7");
  // 4294967295 is the largest 32-bit unsigned value, checking that the full range survives a round
  // trip.
  ini.writeUInt("Sender", "Port", 4294967295u);
  // Section and key are read back in a different case than they were written.
  check(ini.readString("sender", "ADDRESS", "") == "234.5.6.7" && ini.readUInt("Sender", "Port", 0) == 4294967295u,
        "settings file " + dir + "/settings.ini: keys read back without regard to case");

  check(koByteSwap::swap(uint32_t(0x11223344)) == 0x44332211, "byte order swapped");
}

void settingsStore() {
  std::printf("Settings store\n");
  koRegistry::setCompanyName("Kestova");
  koRegistry::setProductName("Varzel Software (03.11.11)");
  // The company and product names set just above become parts of the key path checked below.
  koRegistry reg;
  check(reg.createKey("1.1.1.1", koRegistry::CurrentUser), "product key created below the user tree");
  reg.writeString("Sender", "Address", "234.5.6.7");
  reg.writeUInt("Sender", "TimeToLive", 1);
  check(reg.readUInt("Sender", "TimeToLive", 0) == 1 && reg.readString("Sender", "Address", "") == "234.5.6.7",
        "typed values read back");
  reg.closeKey();
  auto& store = platform::settings::Store::instance();
  std::string path = "Software\\Kestova\\Varzel Software (03.11.11)\\1.1.1.1\\Sender";
  // Exactly two values were written under Sender, Address and TimeToLive, so two names are
  // expected.
  check(store.valueNames(platform::settings::Hive::CurrentUser, path).size() == 2,
        "stored in " + (store.root() / "HKEY_CURRENT_USER.reg").string());
}

}  // namespace

// With --send SECONDS, the process runs only the sending side and returns its status; run() starts
// this same executable that way.
int main(int argc, char** argv) {
  // The sending half of the picture road runs in a process of its own.
  if (argc > 2 && std::string(argv[1]) == "--send") return picture_road::runSender(std::atoi(argv[2]));
  std::string dir = argc > 1 ? argv[1] : ".";
  Kobase::initialize();
  coreLibrary(dir);
  settingsStore();
  // /proc/self/exe lets run() spawn this very binary as the sender.
  failures += picture_road::run("/proc/self/exe", dir);
  Kobase::shutdown();
  std::printf("%s: %d failure(s)\n", failures ? "FAILED" : "passed", failures);
  return failures ? 1 : 0;
}
