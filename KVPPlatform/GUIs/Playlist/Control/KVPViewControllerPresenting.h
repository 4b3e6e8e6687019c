#pragma once
// KVPViewControllerPresenting: a view controller that presents other view controllers over its view (the
// player scene presents the playlist panel) and dismisses them again on request.

#include <vector>

#include "pal/ui/ViewController.h"

class KVPViewControllerPresenting {
 public:
  virtual ~KVPViewControllerPresenting() = default;

  // The view controllers presented now.
  virtual std::vector<pal::Ref<pal::ViewController>> presentedViewControllers() const = 0;
  virtual void dismissViewController(const pal::Ref<pal::ViewController>& viewController) = 0;
};
