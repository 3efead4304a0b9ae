// The volume graph's page opened from its registered module.
#include <gtest/gtest.h>

#include "IvzLoudplot.h"
#include "module_page_check.h"

TEST(ModulePage, OpensFromTheRegisteredModule) {
  vz_audio_test::expectModulePageOpens(VZ_LOUDPLOT_MODULE, CLSID_Loudplot, u"音量グラフ");
}
