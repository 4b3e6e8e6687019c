/*
 * Names a module's log files and recognises them again by a pattern. newLogFileName and
 * predictPattern have to agree: both join module name, bundle identifier and a time to the minute
 * with spaces. The pattern and the line formatter are made on first use and kept under mutex_,
 * unless a setter has supplied them.
 */
#include "KVPEngine/LogManager/MZRModuleLogFileManager.h"

#include "KVPBaseKit/FileAccess/MZRFileAccess.h"
#include "pal/foundation/DateFormatter.h"

namespace {

// Every character that has a meaning in an ECMAScript expression is escaped, so a module name such as
// "a+b (c)" or a bundle identifier's dots match only themselves.
std::string regexQuoted(const std::string& text) {
  static const std::string special = "\\^$.|?*+()[]{}/-";
  std::string quoted;
  for (char c : text) {
    if (special.find(c) != std::string::npos) {
      quoted += '\\';
    }
    quoted += c;
  }
  return quoted;
}

}  // namespace

std::string MZRModuleLogFileManager::predictPattern(const std::string& moduleName,
                                                    const std::string& bundleIdentifier) {
  // The optional group also accepts an underscore and digits after the minute, so "09-05.log" and
  // "09-05_2.log" are both valid endings.
  return "^" + regexQuoted(moduleName) + " " + regexQuoted(bundleIdentifier) +
         " [0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}-[0-9]{2}(_[0-9]+)?\\.log$";
}

std::shared_ptr<const std::regex> MZRModuleLogFileManager::predict() const {
  std::lock_guard lock(mutex_);
  if (!predictMade_) {
    // Set before the attempt, so a pattern that fails to compile is not tried again on each call.
    predictMade_ = true;
    try {
      predict_ = std::make_shared<const std::regex>(
          predictPattern(moduleName(), MZRFileAccess::folderBundleIdentifier()), std::regex::ECMAScript);
    } catch (const std::regex_error&) {
      predict_ = nullptr;
    }
  }
  return predict_;
}

void MZRModuleLogFileManager::setPredict(std::shared_ptr<const std::regex> predict) {
  std::lock_guard lock(mutex_);
  // Marks even a null expression as made: it is not rebuilt, and isLogFile then answers false for
  // every name.
  predictMade_ = true;
  predict_ = std::move(predict);
}

pal::Ref<MZRLogFormatter> MZRModuleLogFileManager::logFormatter() const {
  std::lock_guard lock(mutex_);
  if (!logFormatter_) {
    logFormatter_ = std::make_shared<MZRLogFormatter>(moduleName());
  }
  return logFormatter_;
}

void MZRModuleLogFileManager::setLogFormatter(pal::Ref<MZRLogFormatter> formatter) {
  std::lock_guard lock(mutex_);
  // Unlike the expression, a null formatter is replaced by a default one at the next
  // logFormatter() call.
  logFormatter_ = std::move(formatter);
}

std::string MZRModuleLogFileManager::newLogFileName() const {
  // Two names made within the same minute are equal.
  static const pal::DateFormatter formatter("yyyy-MM-dd HH-mm");
  return moduleName() + " " + MZRFileAccess::folderBundleIdentifier() + " " +
         formatter.stringFromDate(pal::Date::now()) + ".log";
}

bool MZRModuleLogFileManager::isLogFile(const std::string& fileName) const {
  // The shared pointer keeps the expression alive while it matches, even if setPredict replaces it
  // meanwhile.
  auto expression = predict();
  return expression && std::regex_match(fileName, *expression);
}
