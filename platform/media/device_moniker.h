// One registered device or codec of a category: binding to the object
// creates its filter (by the entry's class id) and hands it the device's
// property bag when it answers IPersistPropertyBag; binding to storage
// gives that bag.
#pragma once

#include "class_registry.h"
#include "com_object.h"
#include "device_interfaces.h"

namespace platform::media {

class DeviceMoniker final : public com::ComObject<IMoniker> {
 public:
  explicit DeviceMoniker(com::FilterInfo device) : _device(std::move(device)) {}

  HRESULT BindToObject(IBindCtx* context, IMoniker* left, REFIID riid, void** ppv) override;
  HRESULT BindToStorage(IBindCtx* context, IMoniker* left, REFIID riid, void** ppv) override;

 private:
  const com::FilterInfo _device;
};

}  // namespace platform::media
