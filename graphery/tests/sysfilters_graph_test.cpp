// The wrappers and the graph manager over the real system filters: a clip
// played from the file source through what intelligent connect inserts.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "counting_renderer.h"
#include "media.h"
#include "runtime.h"
#include "test_clip.h"
#include "test_wrap.h"
#include "vzAsyncReaderFilter.h"
#include "vzDVSplitterFilter.h"
#include "vzGraphManager.h"
#include "vzInfPinTeeFilter.h"
#include "vzSmartTeeFilter.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using platform::mediabase::testing::CCountingRenderer;

// Collects what the graph manager reports through its two callbacks. completions is read under the
// lock by the waiting test, and changed wakes that test on each status event.
struct Events {
  std::mutex lock;
  std::condition_variable changed;
  int completions = 0;
  std::vector<unsigned> insertedCounts;

  static void status(int kind, void*, void*, void* user) {
    auto* self = static_cast<Events*>(user);
    std::lock_guard guard(self->lock);
    // Only stream-complete events are counted, but every event still wakes the waiter so it
    // rechecks its predicate.
    if (kind == GraphStreamComplete) ++self->completions;
    self->changed.notify_all();
  }
  // Records how many filters each indirect connect inserted; each inserted wrapper must already be
  // valid when it is reported.
  static void inserted(const koObjectPtr<vzFilter>* filters, unsigned count, void* user) {
    auto* self = static_cast<Events*>(user);
    for (unsigned i = 0; i < count; ++i) EXPECT_TRUE(filters[i]->isValid());
    self->insertedCounts.push_back(count);
  }
};

class SysfiltersGraph : public ::testing::Test {
 protected:
  // Loads the system filters module and runs its DllRegisterServer once for the suite; any failure
  // stops the suite.
  static void SetUpTestSuite() {
    void* module = dlopen(VZ_SYSFILTERS_MODULE, RTLD_NOW);
    ASSERT_NE(module, nullptr) << dlerror();
    auto reg = reinterpret_cast<HRESULT (*)()>(dlsym(module, "DllRegisterServer"));
    ASSERT_NE(reg, nullptr);
    ASSERT_EQ(reg(), S_OK);
  }
  void SetUp() override { CoInitialize(nullptr); }
  void TearDown() override { CoUninitialize(); }
};

TEST_F(SysfiltersGraph, SystemFilterWrappersAreValid) {
  koObjectPtr<vzAsyncReaderFilter> reader(new vzAsyncReaderFilter("File"));
  koObjectPtr<vzDVSplitterFilter> dv(new vzDVSplitterFilter("DV"));
  koObjectPtr<vzInfPinTeeFilter> inf(new vzInfPinTeeFilter("Tee"));
  koObjectPtr<vzSmartTeeFilter> smart(new vzSmartTeeFilter("Smart"));
  EXPECT_TRUE(reader->isValid());
  EXPECT_TRUE(dv->isValid());
  EXPECT_TRUE(inf->isValid());
  EXPECT_TRUE(smart->isValid());
  EXPECT_EQ(smart->getNumOutputPins(), 2u);
  EXPECT_FALSE(reader->load("/nonexistent/clip.avi"));
}

TEST_F(SysfiltersGraph, ClipPlaysThroughInsertedFiltersToTheEnd) {
  // The clip's name carries the process id, so two runs at once do not write the same temporary
  // file.
  const fs::path clip = fs::temp_directory_path() / ("graphery_clip_" + std::to_string(::getpid()) + ".avi");
  platform::sysfilters::testing::ClipSpec spec;
  // A five-frame clip, written with its audio encoder name cleared, keeps the play to its end
  // short.
  spec.frames = 5;
  spec.audioEncoder.clear();
  ASSERT_TRUE(platform::sysfilters::testing::writeClip(clip.string(), spec));

  Events events;
  koObjectPtr<vzGraphManager> graph(new vzGraphManager(&Events::status, &events, &Events::inserted, &events));
  ASSERT_TRUE(graph->initialize(true));
  koObjectPtr<vzAsyncReaderFilter> reader(new vzAsyncReaderFilter("File"));
  ASSERT_TRUE(reader->load(clip.c_str()));
  HRESULT hr = S_OK;
  // The sink is a counting renderer that takes RGB24 video only, so the graph must insert filters
  // between the file source and it.
  platform::com::ComPtr<IBaseFilter> sinkFilter(
      static_cast<IBaseFilter*>(new CCountingRenderer(&hr, MEDIATYPE_Video, MEDIASUBTYPE_RGB24)));
  auto sink = graphery::testing::wrap(sinkFilter, "Sink");
  graph->addFilter(reader);
  graph->addFilter(sink);
  // connectFilterIndirect lets the graph insert what the connection needs, and it reports those
  // filters once through the inserted callback.
  ASSERT_TRUE(graph->connectFilterIndirect(reader, 0, sink, 0));
  ASSERT_EQ(events.insertedCounts.size(), 1u);
  EXPECT_GE(events.insertedCounts[0], 2u);  // at least the splitter and the decoder

  ASSERT_TRUE(graph->start());
  {
    std::unique_lock guard(events.lock);
    // Waits up to 20 seconds for the stream-complete event. The predicate also covers an event
    // that arrived before the wait began and any spurious wakeup.
    EXPECT_TRUE(events.changed.wait_for(guard, 20s, [&] { return events.completions >= 1; }));
  }
  // The graph is stopped and emptied before shutdown, and the clip file is removed last.
  EXPECT_TRUE(graph->stop());
  graph->removeAllFilters();
  graph->shutdown();
  fs::remove(clip);
}

}  // namespace
