// Settings files saved through each of the three proxies, against its
// engine's double on another host: a save asks a query again while its reply
// is lost, as a load does, and writes only once every value came. A save
// that fails (a query that stays unanswered, the engine gone, a file that is
// no 8-bit text, a folder this process cannot write) answers false, leaves
// the folder as it was and says why in errno; one whose file is the cause
// asks the engine nothing.
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "not_text_files.h"
#include "over_double.h"
#include "settings_load.h"

using namespace proxytest;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

// One proxy library, the double its tests talk to, and what a save asks.
struct Proxy : OverDouble {
  bool (*save)(const char*);
  void (*quit)();
  const char* firstQuery;  // the save's
  const char* query;       // one the save asks along the way
  const char* section;
  const char* key;  // one the save writes, and its value
  const char* value;
};

const Proxy kProxies[] = {
    {orrinOverDouble(VZ_ORRIN_DOUBLE), &OrrinWriteIniFile, &OrrinQuit, "getVideoTransmissionOn", "getCaption",
     "Sender", "VideoSource", "Still Picture"},
    {pellamOverDouble(VZ_PELLAM_DOUBLE), &PellamWriteIniFile, &PellamQuit, "getAddress",
     "getPointerSenderPacketSize", "Receiver", "PointerSenderPacketSize", "1024"},
    {tesselOverDouble(VZ_TESSEL_DOUBLE), &TesselWriteIniFile, &TesselQuit, "getNumMediaReceiver",
     "getMediaReceiverAddress", "MultiReceiver", "MediaReceiver1Address", "239.2.0.2"},
};

void PrintTo(const Proxy& proxy, std::ostream* out) { *out << proxy.name; }

// The names in a folder, and each file's bytes.
std::vector<std::string> folderContents(const fs::path& folder) {
  std::vector<std::string> contents;
  for (const auto& entry : fs::directory_iterator(folder)) {
    std::ostringstream bytes;
    bytes << std::ifstream(entry.path(), std::ios::binary).rdbuf();
    contents.push_back(entry.path().filename().string() + ": " + bytes.str());
  }
  std::sort(contents.begin(), contents.end());
  return contents;
}

// This thread without the capabilities by which root writes where a
// folder's permissions say no, while the object lives (the proxy's file work
// runs on the calling thread); nothing changes for another user.
class AsAUser {
 public:
  AsAUser() {
    _dropped = ::syscall(SYS_capget, &_header, _saved) == 0;
    __user_cap_data_struct lowered[2] = {_saved[0], _saved[1]};
    lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
    _dropped = _dropped && ::syscall(SYS_capset, &_header, lowered) == 0;
  }
  ~AsAUser() {
    if (_dropped) ::syscall(SYS_capset, &_header, _saved);
  }
  AsAUser(const AsAUser&) = delete;
  AsAUser& operator=(const AsAUser&) = delete;

 private:
  __user_cap_header_struct _header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct _saved[2]{};
  bool _dropped = false;
};

class ProxySave : public OverDoubleTest<Proxy> {};

TEST_P(ProxySave, AFailedSaveLeavesTheFolderAsItWasAndSaysWhy) {
  const Proxy& p = GetParam();
  enum class Target { None, NotText, UnwritableFolder };
  const std::string query = p.query;
  const struct {
    const char* name;
    std::string command;  // to the double first: "lose" or "drop" a query; "quit" the engine
    Target target;
    bool saved;
    int why;                    // errno of a failed save
    std::string lostAtEachTry;  // the query named at each attempt; empty: nothing asked
  } cases[] = {
      {"saved", "", Target::None, true, 0, ""},
      {"a reply lost once", "lose " + query, Target::None, true, 0, ""},
      {"a query lost three times", "drop " + query + " 3", Target::None, true, 0, ""},
      {"a query lost at each attempt", "drop " + query + " " + std::to_string(proxies::kLoadQueryAttempts),
       Target::None, false, ETIMEDOUT, query},
      {"a file that is no text", "", Target::NotText, false, EILSEQ, ""},
      {"a folder it cannot write", "", Target::UnwritableFolder, false, EACCES, ""},
      {"the engine gone", "quit", Target::None, false, ETIMEDOUT, p.firstQuery},
  };
  const std::string wide = notTextFiles("[" + std::string(p.section) + "]\r\nKept=1\r\n").front().bytes;
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path folder = fs::path(scratchDirectory()) / (std::string(p.name) + std::to_string(++n));
    fs::create_directories(folder);
    const fs::path file = folder / "saved.ini";
    if (c.target == Target::NotText) std::ofstream(file, std::ios::binary) << wide;
    const std::vector<std::string> before = folderContents(folder);
    if (c.command == "quit") {
      p.quit();
      ASSERT_TRUE(host->waitForLine("quit", 10s));
    } else if (!c.command.empty()) {
      host->writeLine(c.command);
      ASSERT_TRUE(host->waitForLine(c.command.rfind("lose", 0) == 0 ? "losing" : "dropping", 10s));
    }
    log.clear();

    bool saved = false;
    int why = 0;
    const auto save = [&] {
      errno = 0;
      saved = p.save(file.c_str());
      why = errno;
    };
    if (c.target == Target::UnwritableFolder) {
      fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
      const AsAUser user;
      save();
    } else {
      save();
    }
    fs::permissions(folder, fs::perms::owner_all);

    EXPECT_EQ(saved, c.saved);
    if (c.saved) {
      EXPECT_EQ(readSection(file, p.section).count(p.key) ? readSection(file, p.section).at(p.key) : "(none)", p.value);
      EXPECT_EQ(folderContents(folder).size(), 1u) << "only the file";
      continue;
    }
    EXPECT_EQ(why, c.why) << std::strerror(why);
    EXPECT_EQ(folderContents(folder), before);
    if (c.lostAtEachTry.empty()) {
      EXPECT_TRUE(log.events().empty()) << "the engine was asked";
    } else {
      const std::vector<std::string> events = log.events();
      ASSERT_GE(events.size(), std::size_t{proxies::kLoadQueryAttempts});
      EXPECT_EQ(std::vector<std::string>(events.end() - proxies::kLoadQueryAttempts, events.end()),
                std::vector<std::string>(proxies::kLoadQueryAttempts, "InvokeFailed " + c.lostAtEachTry));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Proxies, ProxySave, ::testing::ValuesIn(kProxies),
                         [](const ::testing::TestParamInfo<Proxy>& named) { return std::string(named.param.name); });

}  // namespace
