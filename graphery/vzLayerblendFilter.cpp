/*
 * Creates the Layerblend plug-in, keeps its control interface and gives its filter to the base.
 * Each getter and setter forwards one int through ask or tell, which answer 0 or do nothing when
 * the interface is null.
 */
#include "vzLayerblendFilter.h"

#include "IvzLayerblend.h"
#include "src/com_helpers.h"

using graphery::ask;
using graphery::tell;

vzLayerblendFilter::vzLayerblendFilter(const koString& name) : vzFilter(name) {
  IBaseFilter* filter = nullptr;
  _layerblend = graphery::createWithInterface<IvzLayerblend>(CLSID_Layerblend, filter);
  adoptFilter(filter);
}

// Releases only the interface pointer; the filter belongs to the base.
vzLayerblendFilter::~vzLayerblendFilter() { graphery::safeRelease(_layerblend); }

int vzLayerblendFilter::getFrameRate() const { return ask(_layerblend, &IvzLayerblend::getFrameRate, 0); }
void vzLayerblendFilter::setFrameRate(int value) { tell(_layerblend, &IvzLayerblend::setFrameRate, value); }
int vzLayerblendFilter::getMask() const { return ask(_layerblend, &IvzLayerblend::getMask, 0); }
void vzLayerblendFilter::setMask(int value) { tell(_layerblend, &IvzLayerblend::setMask, value); }
int vzLayerblendFilter::getBlending() const { return ask(_layerblend, &IvzLayerblend::getBlending, 0); }
void vzLayerblendFilter::setBlending(int value) { tell(_layerblend, &IvzLayerblend::setBlending, value); }
