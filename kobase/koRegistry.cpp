/*
 * Maps koRegistry onto the process's settings store: each call passes the root as the store's hive
 * and the key path as a backslash-separated text. One key path is kept after createKey, and value
 * calls build subkey paths below it through _createKey, which creates the key before every read or
 * write. The company and product names are static, shared by every instance, and read each time
 * createKey builds a path.
 */
#include "koRegistry.h"

#include <string>
#include <string_view>

#include "settings_store.h"

namespace {

using platform::settings::Hive;
using platform::settings::Store;

constexpr std::size_t kStringLimit = 255;  // a text must leave room for its zero in 256 bytes

// An empty koString has no buffer, so it becomes an empty view rather than a view of null.
std::string_view view(const koString& text) { return text.c_str() ? std::string_view(text.c_str()) : std::string_view(); }

}  // namespace

koString koRegistry::_companyName("Company");
koString koRegistry::_productName("Product");

bool koRegistry::createKey(const koString& name, RootKeyEnum root) {
  // Roots outside the enum's range are refused before the store sees them.
  if (root < ClassesRoot || root > CurrentConfig) return false;
  // With the default names and name "Tool" the path is Software\Company\Product\Tool.
  koString path = koString("Software\\") + _companyName + "\\" + _productName + "\\" + name;
  // The kept key is dropped before the store call, so a failed create leaves none.
  _open = false;
  _keyPath.makeEmpty();
  if (!Store::instance().createKey(static_cast<Hive>(root), view(path))) return false;
  _open = true;
  _root = root;
  _keyPath = path;
  return true;
}

bool koRegistry::closeKey() {
  if (!_open) return false;
  _open = false;
  _keyPath.makeEmpty();
  return true;
}

bool koRegistry::_createKey(const koString& subkey, koString& path) const {
  if (!_open) return false;
  // An empty subkey means the kept key itself.
  path = subkey.isEmpty() ? _keyPath : _keyPath + "\\" + subkey;
  return Store::instance().createKey(static_cast<Hive>(_root), view(path));
}

bool koRegistry::deleteSection(const koString& subkey) {
  if (!_open || subkey.isEmpty()) return false;
  koString path = _keyPath + "\\" + subkey;
  return Store::instance().deleteKey(static_cast<Hive>(_root), view(path));
}

unsigned koRegistry::readUInt(const koString& subkey, const koString& valueName, unsigned defaultValue) {
  koString path;
  if (!_createKey(subkey, path)) return defaultValue;
  return Store::instance().readDword(static_cast<Hive>(_root), view(path), view(valueName)).value_or(defaultValue);
}

bool koRegistry::writeUInt(const koString& subkey, const koString& valueName, unsigned value) {
  koString path;
  return _createKey(subkey, path) &&
         Store::instance().writeDword(static_cast<Hive>(_root), view(path), view(valueName), value);
}

koString koRegistry::readString(const koString& subkey, const koString& valueName, const koString& defaultValue) {
  koString path;
  if (!_createKey(subkey, path)) return defaultValue;
  auto text = Store::instance().readString(static_cast<Hive>(_root), view(path), view(valueName));
  if (!text) return defaultValue;
  // The text is cut at its first zero byte before its length is checked, so 255 bytes pass and 256
  // give the default.
  std::string_view value(text->c_str());  // up to the first zero byte, as a C buffer holds it
  if (value.size() > kStringLimit) return defaultValue;
  return koString(std::string(value).c_str());
}

bool koRegistry::writeString(const koString& subkey, const koString& valueName, const koString& text) {
  koString path;
  return _createKey(subkey, path) &&
         Store::instance().writeString(static_cast<Hive>(_root), view(path), view(valueName), view(text));
}

bool koRegistry::deleteValue(const koString& subkey, const koString& valueName) {
  koString path;
  return _createKey(subkey, path) &&
         Store::instance().deleteValue(static_cast<Hive>(_root), view(path), view(valueName));
}

struct koRegistry::Batch::State {
  Store::Batch batch;
  explicit State(RootKeyEnum root) : batch(Store::instance(), static_cast<Hive>(root)) {}
};

koRegistry::Batch::Batch(RootKeyEnum root) {
  // A root out of range leaves the batch without state, so it gathers nothing.
  if (root >= ClassesRoot && root <= CurrentConfig) _state = std::make_unique<State>(root);
}

koRegistry::Batch::~Batch() = default;

void koRegistry::setCompanyName(const koString& name) { _companyName = name; }

const koString& koRegistry::getCompanyName() { return _companyName; }

void koRegistry::setProductName(const koString& name) { _productName = name; }

const koString& koRegistry::getProductName() { return _productName; }
