// Test stand-in for the common part of both channel ends: settings, open
// state, and an in-process table of the open serving ends.
#pragma once

#include <algorithm>
#include <mutex>
#include <vector>

#include "koObject.h"
#include "koObjectPtr.h"
#include "vzInvokeData.h"
#include "vzRMIProperty.h"

class vzRemoteObject;

class vzRemoteBase : public koObject {
  KO_CLASS_INFO(vzRemoteBase, koObject)

 public:
  bool open() {
    std::lock_guard<std::recursive_mutex> guard(lock());
    if (!_open) servers().push_back(this);
    _open = true;
    return true;
  }
  bool close() {
    std::lock_guard<std::recursive_mutex> guard(lock());
    std::erase(servers(), this);
    _open = false;
    return true;
  }
  bool isOpen() const { return _open; }
  const koObjectPtr<vzRMIProperty>& getProperty() const { return _settings; }
  void setProperty(const koObjectPtr<vzRMIProperty>& settings) { _settings = settings; }

 protected:
  ~vzRemoteBase() override { close(); }

  // Hands a request to every open serving end on the group and port this end
  // sends to; true when one of them answered on the port this end listens on.
  bool deliver(const koString& name, const vzInvokeData& arguments, vzInvokeData& result);

  static std::recursive_mutex& lock() {
    static std::recursive_mutex mutex;
    return mutex;
  }
  static std::vector<vzRemoteBase*>& servers() {
    static std::vector<vzRemoteBase*> list;
    return list;
  }

  bool _open = false;
  koObjectPtr<vzRMIProperty> _settings;
};
