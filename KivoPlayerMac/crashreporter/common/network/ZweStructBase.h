#pragma once
// analyticskel::ZweStructBase: the base of every structure in the tagged encoding. A structure writes its
// own fields in tag order; one that is decoded also reads them (and resets itself to its defaults first).

#include <stdexcept>

namespace analyticskel {

class ZweOutputStream;
class ZweInputStream;

class ZweStructBase {
 public:
  virtual ~ZweStructBase() = default;

  // Writes the fields, without a structure head of their own.
  virtual void writeTo(ZweOutputStream& os) const = 0;
  // Reads the fields by tag. Structures that are only ever sent do not override it.
  virtual void readFrom(ZweInputStream&) { throw std::logic_error("structure is write-only"); }
  // Sets every field to its default; readFrom calls it first where the structure has defaults to restore.
  virtual void resetDefautlt() {}
};

}  // namespace analyticskel
