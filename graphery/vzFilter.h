// The wrapper of one media filter: owns one reference to the filter, carries
// the name under which it joins a graph, finds its pins by direction and
// index and follows connections. Every filter wrapper derives from it.
//
// Threads: wrappers take no lock; the caller serialises calls on one wrapper
// and has started COM on its thread.
#pragma once

#include "graphery_export.h"
#include "koObject.h"
#include "koObjectPtr.h"
#include "koString.h"

class IBaseFilter;
class IPin;

class GRAPHERY_API vzFilter : public koObject {
  KO_CLASS_INFO(vzFilter, koObject)

 public:
  vzFilter(const vzFilter&) = delete;
  vzFilter& operator=(const vzFilter&) = delete;

  bool isValid() const { return _filter != nullptr; }
  // The wrapped filter, no reference added; compares two wrappers' filters.
  IBaseFilter* getBaseFilter() const { return _filter; }
  const koString& getName() const { return _name; }
  // Takes effect when the filter is next added to a graph.
  void setName(const koString& name) { _name = name; }
  operator const vzFilter*() const { return this; }  // NOLINT: implicit by design

  unsigned getNumInputPins() const { return _getNumPins(true); }
  unsigned getNumOutputPins() const { return _getNumPins(false); }

  // A new plain wrapper (named "-") around the filter connected to input
  // (output) pin i; null when the pin is missing or unconnected.
  koObjectPtr<vzFilter> getUpStreamFilter(unsigned i) const;
  koObjectPtr<vzFilter> getDownStreamFilter(unsigned i) const;
  bool isInputConnected(unsigned i) const;
  bool isOutputConnected(unsigned i) const;

 protected:
  explicit vzFilter(const koString& name);
  // Adopts the reference `filter` carries; the name is "-".
  explicit vzFilter(IBaseFilter* filter);
  ~vzFilter() override;

  // Pin i of that direction with one reference for the caller; null when
  // the filter has fewer.
  IPin* getInputPin(unsigned i) const { return _getPin(true, i); }
  IPin* getOutputPin(unsigned i) const { return _getPin(false, i); }

  // Stores the created filter (its reference is adopted).
  void adoptFilter(IBaseFilter* filter) { _filter = filter; }
  // Releases the filter; the wrapper becomes invalid.
  void releaseFilter();

  friend class vzGraphManager;

 private:
  unsigned _getNumPins(bool input) const;
  IPin* _getPin(bool input, unsigned i) const;
  koObjectPtr<vzFilter> _getConnectedFilter(bool input, unsigned i) const;
  bool _isConnected(bool input, unsigned i) const;

  koString _name;
  IBaseFilter* _filter = nullptr;  // one reference owned; null when invalid
};
