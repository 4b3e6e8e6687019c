#pragma once
// KVPPlayerSettingDataSourceHolder: the effects panel's data source as the panel's controllers hold it: a
// strong reference that any thread may read and replace.

#include <mutex>

#include "KVPPlatform/GUIs/PlayerSetting/data/KVPPlayerSettingDataSource.h"

class KVPPlayerSettingDataSourceHolder {
 public:
  pal::Ref<KVPPlayerSettingDataSource> dataSource() const {
    std::lock_guard lock(mutex_);
    return dataSource_;
  }
  void setDataSource(pal::Ref<KVPPlayerSettingDataSource> dataSource) {
    std::lock_guard lock(mutex_);
    dataSource_ = std::move(dataSource);
  }

 private:
  mutable std::mutex mutex_;
  pal::Ref<KVPPlayerSettingDataSource> dataSource_;
};
