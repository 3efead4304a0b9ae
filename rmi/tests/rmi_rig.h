// A stub talking to a skeleton over a recording fake engine, on a group of
// the running test's own, so that concurrent tests never meet.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "netns_test.h"
#include "rmi_test_values.h"
#include "test_group.h"
#include "koObjectPtr.h"
#include "rmilink/rmi_codec.h"

namespace rmitest {

inline Bytes rawBytes(const vzInvokeData& data) {
  struct Raw : vzInvokeData {
    Bytes get() const {
      const auto* first = reinterpret_cast<const unsigned char*>(getData());
      return first ? Bytes(first, first + getDataLength()) : Bytes();
    }
  } raw;
  static_cast<vzInvokeData&>(raw) = data;
  return raw.get();
}

inline void writeRaw(vzInvokeData& data, const Bytes& bytes) {
  if (!bytes.empty()) data.writeByte(bytes.data(), static_cast<unsigned>(bytes.size()));
}

// Moves a channel end to a group and time-out.
template <typename End>
void moveTo(End& end, const koString& group, unsigned timeoutMs) {
  koObjectPtr<vzRMIProperty> settings = end.getRMIProperty();
  settings->setAddress(group);
  settings->setInvokeTimeout(timeoutMs);
  end.setRMIProperty(settings);
}

// A stub that notes every notification.
template <typename Stub>
class NotingStub : public Stub {
 public:
  std::vector<std::pair<std::string, bool>> notes;
  void invokeNotify(const koString& name, bool succeeded) override {
    notes.emplace_back(name.isEmpty() ? "" : name.c_str(), succeeded);
  }
};

// A request as the skeleton took it, and its reply (empty: none).
struct Request {
  std::string name;
  Bytes arguments;
  Bytes reply;
};

// A skeleton that notes each request's raw argument bytes and whether it
// answered, and can answer chosen names with scripted raw bytes.
template <typename Skel, typename Interface>
class NotingSkel : public Skel {
 public:
  explicit NotingSkel(Interface* engine) : Skel(engine) {}
  // The channel goes before the notes its thread writes to.
  ~NotingSkel() override { this->_remoteObject = nullptr; }
  std::vector<Request> requests() const {
    std::lock_guard<std::mutex> guard(_lock);
    return _requests;
  }
  void clear() {
    std::lock_guard<std::mutex> guard(_lock);
    _requests.clear();
  }
  void script(const std::string& name, Bytes reply) {
    std::lock_guard<std::mutex> guard(_lock);
    _scripted[name] = std::move(reply);
  }

 protected:
  void invoke(const koString& name, vzInvokeData& in, vzInvokeData& out) override {
    Request request{name.isEmpty() ? "" : name.c_str(), rawBytes(in), {}};
    Bytes scripted;
    bool isScripted = false;
    {
      std::lock_guard<std::mutex> guard(_lock);
      auto found = _scripted.find(request.name);
      if (found != _scripted.end()) {
        scripted = found->second;
        isScripted = true;
      }
    }
    if (isScripted) {
      writeRaw(out, scripted);
    } else {
      Skel::invoke(name, in, out);
    }
    request.reply = rawBytes(out);
    std::lock_guard<std::mutex> guard(_lock);
    _requests.push_back(std::move(request));
  }

 private:
  mutable std::mutex _lock;
  std::vector<Request> _requests;
  std::map<std::string, Bytes> _scripted;
};

// One stub, one skeleton and the fake engine behind it, on this process's group.
template <typename Interface, typename Stub, typename Skel, typename Fake>
struct Rig {
  explicit Rig(int group, unsigned timeoutMs = 1000)
      : stub(new NotingStub<Stub>), skel(new NotingSkel<Skel, Interface>(&engine)) {
    moveTo(*stub, testGroup(group), timeoutMs);
    moveTo(*skel, testGroup(group), 0);
    skel->open();
    stub->open();
  }
  ~Rig() {
    skel->close();
    stub->close();
  }
  Fake engine;
  koObjectPtr<NotingStub<Stub>> stub;
  koObjectPtr<NotingSkel<Skel, Interface>> skel;
};

}  // namespace rmitest
