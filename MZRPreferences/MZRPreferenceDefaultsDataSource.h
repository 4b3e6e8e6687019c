#pragma once
// MZRPreferenceDefaultsDataSource: supplies the preference item classes a preferences window assembler
// builds its pages from.

#include <vector>

#include "pal/runtime/Class.h"

class MZRPreferenceDefaults;

class MZRPreferenceDefaultsDataSource {
 public:
  virtual ~MZRPreferenceDefaultsDataSource() = default;
  virtual std::vector<pal::Class*> preferenceClassesForDefaults(MZRPreferenceDefaults& defaults) = 0;
};
