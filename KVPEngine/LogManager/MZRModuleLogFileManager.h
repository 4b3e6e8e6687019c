#pragma once
// MZRModuleLogFileManager: log files of one module beside the application's log files, named
// "<module> <bundle identifier> <yyyy-MM-dd HH-mm>.log", with a formatter that takes only the module's lines.
// Subclasses name the module (MZRP2PLogFileManager "P2P", MZRPlayerLogFileManager "Player").

#include <memory>
#include <mutex>
#include <optional>
#include <regex>
#include <string>

#include "KVPEngine/LogManager/MZRLogFileManager.h"
#include "KVPEngine/LogManager/MZRLogFormatter.h"

class MZRModuleLogFileManager : public MZRLogFileManager {
 public:
  MZRModuleLogFileManager() = default;

  virtual std::string moduleName() const { return ""; }
  // Made on first use for moduleName(), then kept.
  pal::Ref<MZRLogFormatter> logFormatter() const;
  void setLogFormatter(pal::Ref<MZRLogFormatter> formatter);

  std::string newLogFileName() const override;
  // A whole-name match of predict(); false when there is no expression.
  bool isLogFile(const std::string& fileName) const override;

  // Recognises this module's file names. The module name and the bundle identifier are matched literally;
  // a " <n>" before ".log" marks a second file of the same minute.
  std::shared_ptr<const std::regex> predict() const;
  void setPredict(std::shared_ptr<const std::regex> predict);
  // The expression's source text for a module name and bundle identifier.
  static std::string predictPattern(const std::string& moduleName, const std::string& bundleIdentifier);

  std::string className() const override { return "MZRModuleLogFileManager"; }

 private:
  mutable std::mutex mutex_;
  mutable bool predictMade_ = false;
  mutable std::shared_ptr<const std::regex> predict_;
  mutable pal::Ref<MZRLogFormatter> logFormatter_;
};

class MZRP2PLogFileManager : public MZRModuleLogFileManager {
 public:
  std::string moduleName() const override { return "P2P"; }
  std::string className() const override { return "MZRP2PLogFileManager"; }
};

class MZRPlayerLogFileManager : public MZRModuleLogFileManager {
 public:
  std::string moduleName() const override { return "Player"; }
  std::string className() const override { return "MZRPlayerLogFileManager"; }
};
