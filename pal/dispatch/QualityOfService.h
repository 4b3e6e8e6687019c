#pragma once
// pal::QualityOfService: the urgency classes of dispatch work, with the platform's numeric values.

#include <cstddef>
#include <cstdint>

namespace pal {

enum class QualityOfService : std::uint8_t {
  Unspecified = 0x00,
  Background = 0x09,
  Utility = 0x11,
  Default = 0x15,
  UserInitiated = 0x19,
  UserInteractive = 0x21,
};

// A number that is not one of the classes answers Default.
constexpr QualityOfService qualityOfServiceFromValue(unsigned value) {
  switch (value) {
    case 0x09:
      return QualityOfService::Background;
    case 0x11:
      return QualityOfService::Utility;
    case 0x19:
      return QualityOfService::UserInitiated;
    case 0x21:
      return QualityOfService::UserInteractive;
    default:
      return QualityOfService::Default;
  }
}

// The classes from most to least urgent: 0 for user-interactive up to 4 for background (unspecified counts
// as default).
inline constexpr std::size_t kQualityOfServiceClassCount = 5;
constexpr std::size_t qualityOfServiceRank(QualityOfService qos) {
  switch (qos) {
    case QualityOfService::UserInteractive:
      return 0;
    case QualityOfService::UserInitiated:
      return 1;
    case QualityOfService::Utility:
      return 3;
    case QualityOfService::Background:
      return 4;
    default:
      return 2;
  }
}

}  // namespace pal
