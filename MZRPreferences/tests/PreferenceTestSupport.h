/*
 * Gives the tests a concrete preference item and a helper that reduces a list of items to
 * comparable identifiers. The item builds its view on first request and keeps it, and logs its
 * four set-membership callbacks as plain strings. Those callbacks also run the base versions, so
 * the item still acts as a real set member.
 */
#pragma once
// Test items and assemblers for the preferences framework tests.

#include <string>
#include <vector>

#include "MZRPreferences/MZRPreferenceDefaults.h"
#include "MZRPreferences/MZRPreferenceItem.h"
#include "MZRPreferences/MZRPreferenceItemSet.h"

// An item whose view is made on first read with a given frame (or never, for a viewless item).
class TestItem : public MZRPreferenceItem {
 public:
  TestItem(std::string identifier,
           std::uint64_t weight,
           pal::Rect frame = {0, 0, 100, 40},
           bool hasView = true)
      : MZRPreferenceItem(std::move(identifier), weight), frame_(frame), hasView_(hasView) {}

  pal::Ref<pal::View> preferenceView() override {
    if (!hasView_) {
      return nullptr;
    }
    if (!view_) {
      view_ = std::make_shared<pal::View>(frame_);
    }
    return view_;
  }
  // Stays false for a viewless item even after preferenceView() has run, since that path returns
  // null without filling view_.
  bool viewLoaded() const override { return view_ != nullptr; }

  void willAddToSetItem(const pal::Ref<MZRPreferenceItemSet>& set) override {
    // Will entries are written before the base call and did entries after it, so the log brackets
    // the base work.
    log.push_back("willAdd:" + set->identifier());
    MZRPreferenceItem::willAddToSetItem(set);
  }
  void didAddToSetItem(const pal::Ref<MZRPreferenceItemSet>& set) override {
    MZRPreferenceItem::didAddToSetItem(set);
    log.push_back("didAdd:" + set->identifier());
  }
  void willRemoveFromSetItem(const pal::Ref<MZRPreferenceItemSet>& set) override {
    log.push_back("willRemove:" + set->identifier());
    MZRPreferenceItem::willRemoveFromSetItem(set);
  }
  void didRemoveFromSetItem(const pal::Ref<MZRPreferenceItemSet>& set) override {
    MZRPreferenceItem::didRemoveFromSetItem(set);
    log.push_back("didRemove:" + set->identifier());
  }

  std::vector<std::string> log;

 private:
  pal::Rect frame_;
  bool hasView_;
  pal::Ref<pal::View> view_;
};

// Keeps list order and duplicates; entries must not be null.
inline std::vector<std::string> identifiersOf(const std::vector<pal::Ref<MZRPreferenceItem>>& items) {
  std::vector<std::string> ids;
  for (const auto& item : items) {
    ids.push_back(item->identifier());
  }
  return ids;
}
