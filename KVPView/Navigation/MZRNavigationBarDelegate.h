#pragma once
// MZRNavigationBarDelegate: may refuse pushes and pops of a navigation bar and hears them end (all
// optional; the defaults allow and ignore).

class MZRNavigationBar;
class MZRNavigationItem;

class MZRNavigationBarDelegate {
 public:
  virtual ~MZRNavigationBarDelegate() = default;
  virtual bool shouldPushItem(MZRNavigationBar& /*bar*/, MZRNavigationItem& /*item*/) { return true; }
  virtual void didPushItem(MZRNavigationBar& /*bar*/, MZRNavigationItem& /*item*/) {}
  virtual bool shouldPopItem(MZRNavigationBar& /*bar*/, MZRNavigationItem& /*item*/) { return true; }
  virtual void didPopItem(MZRNavigationBar& /*bar*/, MZRNavigationItem& /*item*/) {}
};
