// The one proxy object of a proxy library, behind its flat entries.
// Initialize makes it and opens its channel, and binds the generated
// forwarders to it when the channel opened; Shutdown unbinds, closes and
// releases it. A failed Initialize keeps the object until Shutdown
// (IsInitialized answers nonzero). Nothing is sent at either. Both on the
// program's thread. The entries written by hand run their work through `on`
// or flat::guard, so no exception leaves the library.
#pragma once

#include "Kobase.h"
#include "flat_forward.h"
#include "koCriticalSection.h"
#include "koObjectPtr.h"

namespace proxies {

template <typename Proxy, typename Interface>
class ProxyLibrary {
 public:
  using Bind = void (*)(Interface* target, const koCriticalSection* lock);

  explicit ProxyLibrary(Bind bind) : _bind(bind) {}

  bool initialize() {
    Kobase::initialize();
    release();  // a second Initialize starts afresh
    _proxy = new Proxy;
    if (!_proxy->open()) return false;
    _bind(_proxy.get(), nullptr);  // the stub serialises its own calls
    _open = true;
    return true;
  }

  void shutdown() {
    release();
    Kobase::shutdown();
  }

  // The object, while one exists (also after a failed Initialize).
  Proxy* object() const { return _proxy.get(); }
  // The object whose channel opened; null otherwise, and the entries then
  // answer 0, false or an empty text.
  Proxy* running() const { return _open ? _proxy.get() : nullptr; }

  // An entry's work on the running proxy; its fallback without one or when
  // the work throws.
  template <typename Result, typename Work>
  Result on(const char* entry, Result fallback, Work work) const {
    Proxy* proxy = running();
    return proxy ? flat::guard(entry, fallback, [&] { return work(*proxy); }) : fallback;
  }
  template <typename Work>
  void on(const char* entry, Work work) const {
    if (Proxy* proxy = running()) flat::guard(entry, [&] { work(*proxy); });
  }

 private:
  void release() {
    _bind(nullptr, nullptr);
    _open = false;
    if (_proxy) _proxy->close();
    _proxy = nullptr;
  }

  Bind _bind;
  koObjectPtr<Proxy> _proxy;  // released at unload if still held
  bool _open = false;
};

}  // namespace proxies
