#include "vzReshaperFilter.h"

#include "IvzReshaper.h"
#include "src/com_helpers.h"

using graphery::ask;
using graphery::tell;

vzReshaperFilter::vzReshaperFilter(const koString& name) : vzFilter(name) {
  IBaseFilter* filter = nullptr;
  _reshaper = graphery::createWithInterface<IvzReshaper>(CLSID_Reshaper, filter);
  adoptFilter(filter);
}

vzReshaperFilter::~vzReshaperFilter() { graphery::safeRelease(_reshaper); }

int vzReshaperFilter::getInputVideoResolution() const { return ask(_reshaper, &IvzReshaper::getInputVideoResolution, 0); }
void vzReshaperFilter::setInputVideoResolution(int value) { tell(_reshaper, &IvzReshaper::setInputVideoResolution, value); }
int vzReshaperFilter::getInputVideoColor() const { return ask(_reshaper, &IvzReshaper::getInputVideoColor, 0); }
void vzReshaperFilter::setInputVideoColor(int value) { tell(_reshaper, &IvzReshaper::setInputVideoColor, value); }
int vzReshaperFilter::getOutputVideoResolution() const { return ask(_reshaper, &IvzReshaper::getOutputVideoResolution, 0); }
void vzReshaperFilter::setOutputVideoResolution(int value) { tell(_reshaper, &IvzReshaper::setOutputVideoResolution, value); }
int vzReshaperFilter::getActualInputVideoResolution() const { return ask(_reshaper, &IvzReshaper::getActualInputVideoResolution, 0); }
int vzReshaperFilter::getActualInputVideoColor() const { return ask(_reshaper, &IvzReshaper::getActualInputVideoColor, 0); }
int vzReshaperFilter::getActualOutputVideoResolution() const { return ask(_reshaper, &IvzReshaper::getActualOutputVideoResolution, 0); }
