#pragma once
// KVPPreferenceSubtitleViewController: a subtitle preference page with no controls of its own; no preference
// item hosts it, so the preferences window never shows it.

#include "pal/ui/ViewController.h"

class KVPPreferenceSubtitleViewController : public pal::ViewController {
 public:
  std::string className() const override { return "KVPPreferenceSubtitleViewController"; }
};
