// CDrawFilter: the base of the caption and frame draw filters. An in-place
// transform of bottom-up RGB24 frames that answers the filter's control
// interface, IPersistStream and ISpecifyPropertyPages, with the filter lock
// and the on switch both filters share.
//
// Threading: Transform on the upstream streaming thread, the control
// interface from any thread; both take _lock, so a frame is drawn with one
// consistent set of settings. Lock order: the base classes' locks, then _lock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>

#include "persist_stream_base.h"
#include "property_page.h"
#include "trans_in_place_filter.h"

class CDrawFilter : public CTransInPlaceFilter, public platform::com::PersistStreamBase, public ISpecifyPropertyPages {
 public:
  CDrawFilter(const char* name, REFCLSID clsid, REFCLSID page);

  // MEDIATYPE_Video, MEDIASUBTYPE_RGB24, FORMAT_VideoInfo with a whole
  // header and a positive size; else VFW_E_TYPE_NOT_ACCEPTED.
  HRESULT CheckInputType(const CMediaType* mt) override;
  using CTransInPlaceFilter::Transform;
  // Under the lock and while on: draw() on the sample's frame.
  HRESULT Transform(IMediaSample* sample) override;

  HRESULT GetClassID(CLSID* clsid) override;
  HRESULT GetPages(CAUUID* pages) override;

 protected:
  // Draws onto one frame of the input's size (length checked); with _lock held.
  virtual void draw(std::uint8_t* frame, std::size_t length, int width, int height, std::size_t stride) = 0;
  DWORD GetSoftwareVersion() override { return 1; }

  HRESULT getOn(bool* on);
  HRESULT setOn(bool on);

  std::mutex _lock;
  bool _on = true;  // guarded by _lock

 private:
  CLSID _page;
};
