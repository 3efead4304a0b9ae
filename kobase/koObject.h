// Base of every shared object of the libraries: an intrusive reference count
// and run-time class information. Objects are created with new by the library
// that implements their class, start with a count of 0, are held through
// koObjectPtr and delete themselves (through _destroy) when the last holder
// lets go, so memory is always freed by the library that allocated it.
#pragma once

#include <atomic>
#include <typeinfo>

#include "kobase_export.h"

class KO_API koObject {
 protected:
  koObject() noexcept = default;
  virtual ~koObject();
  // Deletes the object through its virtual destructor.
  virtual void _destroy();

 public:
  // True when type is this class or one of its bases; every derived class
  // overrides it (see KO_CLASS_INFO).
  virtual bool isDerivedFrom(const std::type_info& type) const;

  // A copy starts unheld; assignment leaves the count of the target alone.
  koObject(const koObject&) noexcept {}
  koObject& operator=(const koObject&) noexcept { return *this; }

  // Adds one holder; returns the new count.
  unsigned ref();
  // Removes one holder, never going below 0; returns the new count.
  unsigned unref();
  // Deletes the object when its count is 0, else removes one holder.
  void destroy();
  unsigned getRef() const;

  const std::type_info& getClassType() const;
  const char* getClassName() const;
  bool isExactType(const std::type_info& type) const;

  static const std::type_info& getStaticClassType();
  static const char* getStaticClassName();

 private:
  std::atomic<unsigned> _refCount{0};  // number of holders
};

// Gives a class derived from koObject its own static class information and
// the isDerivedFrom override (its own type, then its bases, nearest first).
// Leaves the class body in the public section.
#define KO_CLASS_INFO(Self, Base)                                                  \
 public:                                                                           \
  static const std::type_info& getStaticClassType() { return typeid(Self); }       \
  static const char* getStaticClassName() { return typeid(Self).name(); }          \
  bool isDerivedFrom(const std::type_info& type) const override {                  \
    return type == typeid(Self) || Base::isDerivedFrom(type);                      \
  }
