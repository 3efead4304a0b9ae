// The slowest rate by hand: the sender host with the digital clock and no
// video encoder, its main video paced to 102,400 bit/s (orrinpanel's
// "100 Kbps": an uncompressed 320x240 picture takes 19 s), then a
// `pellamdesk` and a `tesseldesk` joining it, and their remote controls.
// Every second it reads what the wire carried of the main video (IP and UDP
// headers included) and what the monitors read (the sender's rate,
// the desk's receiving state and rate, the multi-stream desk's streaming
// state and rate) and the frames the sender's own view drew; it times each
// desk from its start to its first picture, and saves screenshots of every
// window in out/slow-stream every ten seconds. Run inside a private network
// namespace on an X display:
//
//   tools/netns-run -- tools/with-display build/gcc-o3/bin/e2e_slow_stream_bench [--seconds N]
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "system_rig.h"

using namespace e2e;

namespace {

constexpr std::uint32_t kRate = 102'400;
constexpr const char* kGroup = "234.5.6.7";

double since(Clock::time_point begin) { return std::chrono::duration<double>(Clock::now() - begin).count(); }

// Counts the main video's datagrams as they leave, IP and UDP headers
// included (the namespace is the bench's own: nothing else is counted).
bool countVideoOnTheWire() {
  return std::system("nft add table inet slowbench && nft add counter inet slowbench video && "
                     "nft 'add chain inet slowbench out { type filter hook output priority 0; }' && "
                     "nft add rule inet slowbench out udp dport 8100 counter name video") == 0;
}

// The main video's bytes on the wire so far.
unsigned long long videoWireBytes() {
  FILE* out = popen("nft list counter inet slowbench video", "r");
  if (out == nullptr) return 0;
  char line[256];
  unsigned long long packets = 0, bytes = 0;
  while (std::fgets(line, sizeof line, out) != nullptr)
    if (std::sscanf(line, " packets %llu bytes %llu", &packets, &bytes) == 2) break;
  pclose(out);
  return bytes;
}

}  // namespace

int main(int argc, char** argv) {
  int exitCode = 0;
  ByHandBench bench = startByHandBench(argc, argv, "slow-stream", "seconds", 120, 3600, &exitCode);
  if (!bench.rig) return exitCode;
  SystemRig& rig = *bench.rig;
  Program& sender = *bench.sender;
  if (!countVideoOnTheWire()) {
    std::fputs("cannot count the wire (nft)\n", stderr);
    return 1;
  }
  rig.sender().setVideoEncoder(0);
  rig.sender().setVideoSenderMainMaxTransmissionRate(static_cast<int>(kRate));
  // The picture on its way at the host's own rate leaves first.
  std::this_thread::sleep_for(3s);
  const auto begin = Clock::now();
  Program& desk = rig.startReceiver();
  Program& multi = rig.startMultiReceiver();
  if (!rig.waitForWindow(desk) || !rig.waitForWindow(multi) || !rig.waitForReceiverEngine()) {
    std::fputs("the desks do not start\n", stderr);
    return 1;
  }
  rig.multiReceiver()._requestAddMediaReceiver(kGroup);
  std::vector<Program*> windows{&sender, &desk, &multi, &rig.startReceiverPanel(), &rig.startMultiReceiverPanel()};
  for (Program* p : windows) rig.waitForWindow(*p);
  std::optional<double> deskFirst, multiFirst;
  std::uint64_t senderDrawn = rig.framesDrawn(sender).value_or(0);
  unsigned long long wire = videoWireBytes();
  std::printf("   s | wire bit/s | sender bit/s preview/s | desk video bit/s | multi streaming bit/s\n");
  for (int second = static_cast<int>(since(begin)) + 1; second <= bench.count; ++second) {
    std::this_thread::sleep_until(begin + std::chrono::seconds(second));
    const unsigned long long wireNow = videoWireBytes();
    const std::uint64_t drawn = rig.framesDrawn(sender).value_or(0);
    const int sent = rig.sender().getVideoSenderMainTransmissionRate();
    const bool video = rig.receivers().receiveVideo();
    const int deskRate = rig.receivers().getVideoReceiverMainReceiveRate();
    const bool streaming = rig.multiReceiver().getNumMediaReceiver() > 0 && rig.multiReceiver().getMediaReceiverStreaming(0);
    const int multiRate = rig.multiReceiver().getNumMediaReceiver() > 0 ? rig.multiReceiver().getMediaReceiverReceiveRate(0) : 0;
    std::printf("%4d | %10llu | %12d %9llu | %5s %10d | %5s %14d\n", second, (wireNow - wire) * 8, sent,
                static_cast<unsigned long long>(drawn - senderDrawn), video ? "yes" : "no", deskRate,
                streaming ? "yes" : "no", multiRate);
    std::fflush(stdout);
    senderDrawn = drawn;
    wire = wireNow;
    if (!deskFirst && rig.framesDrawn(desk).value_or(0) > 0) {
      deskFirst = since(begin);
      rig.screenshot(desk, "desk-first-picture");
    }
    if (!multiFirst && rig.framesDrawn(multi).value_or(0) > 0) {
      multiFirst = since(begin);
      rig.screenshot(multi, "multi-first-picture");
    }
    if (second % 10 == 0)
      for (Program* p : windows) rig.screenshot(*p, p->name() + "-" + std::to_string(second) + "s");
  }
  const auto shown = [](const std::optional<double>& s) { return s ? std::to_string(*s) + " s" : std::string("none"); };
  std::printf("first picture after the start: pellamdesk %s, tesseldesk %s (screenshots in %s)\n",
              shown(deskFirst).c_str(), shown(multiFirst).c_str(), rig.folder().c_str());
  return 0;
}
