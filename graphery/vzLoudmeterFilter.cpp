/*
 * Creates the Loudmeter plug-in, keeps its control interface and gives its filter to the base; the
 * level and evaluation-time calls forward to it.
 */
#include "vzLoudmeterFilter.h"

#include "IvzLoudmeter.h"
#include "src/com_helpers.h"

using graphery::ask;
using graphery::tell;

vzLoudmeterFilter::vzLoudmeterFilter(const koString& name) : vzFilter(name) {
  IBaseFilter* filter = nullptr;
  _loudmeter = graphery::createWithInterface<IvzLoudmeter>(CLSID_Loudmeter, filter);
  adoptFilter(filter);
}

vzLoudmeterFilter::~vzLoudmeterFilter() { graphery::safeRelease(_loudmeter); }

void vzLoudmeterFilter::getVolume(int& left, int& right) const {
  // Zeroed so both levels read 0 without the plug-in; the plug-in fills two 16-bit values, left
  // first.
  std::int16_t levels[2] = {0, 0};
  if (_loudmeter) _loudmeter->getVolume(levels);
  left = levels[0];
  right = levels[1];
}

unsigned long vzLoudmeterFilter::getEvaluationTime() const {
  return ask(_loudmeter, &IvzLoudmeter::getEvaluationTime, std::uint32_t{0});
}
void vzLoudmeterFilter::setEvaluationTime(unsigned long ms) { tell(_loudmeter, &IvzLoudmeter::setEvaluationTime, ms); }
