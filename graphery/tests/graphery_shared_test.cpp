// The shared library as the engines link it: its own media runtime serves
// the graph and the device enumerator without any registered module.
#include <gtest/gtest.h>

#include "runtime.h"
#include "vzFilterEnumerator.h"
#include "vzGraphManager.h"
#include "vzOutfluxFilter.h"

TEST(GrapheryShared, GraphAndEnumeratorWorkWithoutRegisteredModules) {
  CoInitialize(nullptr);
  koObjectPtr<vzGraphManager> graph(new vzGraphManager(nullptr, nullptr, nullptr, nullptr));
  ASSERT_TRUE(graph->initialize(true));
  EXPECT_EQ(graph->getNumFilters(), 0u);
  EXPECT_TRUE(graph->shutdown());

  koObjectPtr<vzFilterEnumerator> devices(new vzFilterEnumerator(vzFilterEnumerator::VideoInputDeviceCategory));
  koObjectPtr<vzFilter> device;
  EXPECT_FALSE(devices->nextFilter(device));

  koObjectPtr<vzOutfluxFilter> sender(new vzOutfluxFilter("Sender"));
  EXPECT_FALSE(sender->isValid());  // not registered in this fresh store
  EXPECT_EQ(sender->getPort(), 0);
  CoUninitialize();
}
